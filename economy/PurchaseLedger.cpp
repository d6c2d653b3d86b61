/*
 * Keeps the state of each purchase in the preference store, so that a paid pack can still be
 * delivered after the game stops midway. A purchase has a state, a product id and, until it is
 * granted, a line in a pending list. Record takes it from unknown to recorded, MarkGranted closes
 * it, and PendingPurchases lists what lies between the two.
 */
#include "economy/PurchaseLedger.h"

#include <openssl/evp.h>

#include <algorithm>
#include <sstream>

#include "engine/Prefs.h"
#include "shell/PrefKeys.h"

namespace game {

namespace {

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, then the low half: the byte 0xAF gives 10 and 15, so "af". The 32 bytes
        // of SHA-256 make 64 characters.
        s += kHex[digest[i] >> 4];
        s += kHex[digest[i] & 15];
    }
    return s;
}

}  // namespace

PurchaseLedger::PurchaseLedger(engine::Prefs& prefs, std::string market) : prefs_(prefs), market_(std::move(market)) {}

std::string PurchaseLedger::NameOf(const std::string& purchaseToken) const {
    return market_ + "-" + Sha256Hex(purchaseToken);
}

PurchaseLedger::State PurchaseLedger::StateOfName(const std::string& name) const {
    switch (prefs_.GetInt(PrefKeys::Purchase(name), 0)) {
        case PrefKeys::kPurchaseRecorded: return State::Recorded;
        case PrefKeys::kPurchaseGranted: return State::Granted;
        default: return State::Unknown;
    }
}

void PurchaseLedger::Record(const std::string& purchaseToken, const std::string& productId) {
    const std::string name = NameOf(purchaseToken);
    // A repeat must not turn a granted purchase back to recorded, nor enter its name in the
    // pending list twice.
    if (StateOfName(name) != State::Unknown) return;
    prefs_.SetInt(PrefKeys::Purchase(name), PrefKeys::kPurchaseRecorded);
    prefs_.SetString(PrefKeys::PurchaseProduct(name), productId);
    std::vector<std::string> pending = PendingNames();
    pending.push_back(name);
    SetPending(pending);
    prefs_.Save();
}

void PurchaseLedger::MarkGranted(const std::string& name) {
    prefs_.SetInt(PrefKeys::Purchase(name), PrefKeys::kPurchaseGranted);
    std::vector<std::string> pending = PendingNames();
    pending.erase(std::remove(pending.begin(), pending.end(), name), pending.end());
    SetPending(pending);
}

std::vector<PurchaseLedger::Pending> PurchaseLedger::PendingPurchases() const {
    std::vector<Pending> out;
    for (const std::string& name : PendingNames()) {
        // The list has one key for all markets, so only names that begin with this market's prefix
        // are taken; rfind from position 0 can match only at the start.
        if (name.rfind(market_ + "-", 0) != 0 || StateOfName(name) != State::Recorded) continue;
        out.push_back({name, prefs_.GetString(PrefKeys::PurchaseProduct(name), "")});
    }
    return out;
}

std::vector<std::string> PurchaseLedger::PendingNames() const {
    std::vector<std::string> names;
    std::istringstream in(prefs_.GetString(PrefKeys::PendingPurchases, ""));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

void PurchaseLedger::SetPending(const std::vector<std::string>& names) {
    std::string text;
    // PendingNames splits on the newline written after each name. An empty list is stored as empty
    // text and reads back as no names.
    for (const std::string& n : names) text += n + "\n";
    prefs_.SetString(PrefKeys::PendingPurchases, text);
}

}  // namespace game
