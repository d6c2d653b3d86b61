/*
 * Plays a whole app store inside the process: it takes purchases, signs their records, remembers
 * what is owned and answers through the base class's queue. Connect has to succeed before
 * purchases, consumes and queries are accepted. A purchase is either settled at once by the mode
 * or parked in `waiting_` until Answer is called for the sheet. Paid purchases go through Pay,
 * which signs and stores them before reporting success. Consume then marks them used, and both
 * steps write the account file that LoadAccount reads at construction.
 */
#include "economy/billing/DesktopBillingService.h"

#include <openssl/rand.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "economy/DesktopPurchaseSheet.h"
#include "economy/Store.h"
#include "economy/billing/PurchaseVerifier.h"
#include "engine/Engine.h"
#include "engine/Files.h"

namespace game::billing {

using Mode = DesktopBillingSettings::Mode;

DesktopBillingService::DesktopBillingService(engine::Engine& engine, DesktopBillingSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
    if (settings_.signingKey.empty()) settings_.signingKey = BuildDesktopSigningKey();
    LoadAccount();
}

// Queues copies of the callback and result. With `twice` set, both copies are due at the same
// time, so one pump normally runs the callback twice in a row. Callers pass false for `mayRepeat`
// where the answer must come once.
void DesktopBillingService::Send(const Callback& done, const BillingResult& result, bool mayRepeat) {
    Deliver(done, result, settings_.delay);
    if (mayRepeat && settings_.twice) Deliver(done, result, settings_.delay);
}

// The connection state changes at once, while the answer waits for the delay: with a delay of 2, a
// Purchase made one second later is already accepted.
void DesktopBillingService::Connect(const std::string& /*publicKey*/, Callback done) {
    BillingResult r;
    if (settings_.mode == Mode::Disconnect) {
        connected_ = false;
        r.status = BillingStatus::Disconnected;
        r.message = "the desktop store cannot be reached (--billing disconnect)";
    } else {
        connected_ = true;
        r.status = BillingStatus::Success;
        r.message = "connected to the desktop store";
    }
    Send(done, r, false);
}

void DesktopBillingService::Disconnect() {
    connected_ = false;
    // Without this the parked purchase's callback would get no answer from the disconnect; it is
    // queued as cancelled.
    if (waiting_.active) Answer(false);
}

void DesktopBillingService::Purchase(const std::string& productId, const std::string& developerPayload,
                                     Callback done) {
    BillingResult r;
    if (!connected_ || settings_.mode == Mode::Disconnect) {
        r.status = BillingStatus::Disconnected;
        r.message = "the desktop store is not connected";
        Send(done, r, true);
        return;
    }
    // A sheet left open by a scene that is gone is closed as cancelled.
    DesktopPurchaseSheet* sheet = engine_.FindObjectOfType<DesktopPurchaseSheet>(true);
    // Answer clears `waiting_` before returning, so the check below passes and the new purchase
    // can go on.
    if (waiting_.active && (!sheet || !sheet->Showing())) Answer(false);
    if (waiting_.active) {
        r.status = BillingStatus::Failed;
        r.message = "another purchase is waiting on the purchase sheet";
        Send(done, r, false);
        return;
    }
    switch (settings_.mode) {
        case Mode::Fail:
            r.status = BillingStatus::Failed;
            r.message = "the bank refused the payment (--billing fail)";
            Send(done, r, true);
            return;
        case Mode::Cancel:
            r.status = BillingStatus::Cancelled;
            r.message = "the player cancelled the purchase (--billing cancel)";
            Send(done, r, true);
            return;
        // Skips the product lookup and the sheet below, so this mode works in a scene that has
        // neither, and for any product id.
        case Mode::Pay:
            Pay(productId, developerPayload, done);
            return;
        // Disconnect was already answered at the top; only Ask carries on to the sheet.
        case Mode::Ask:
        case Mode::Disconnect:
            break;
    }
    const Store* store = engine_.FindObjectOfType<Store>(true);
    const Store::Products* pack = store ? store->Product(store->ProductNumberOf(productId)) : nullptr;
    if (!pack) {
        r.status = BillingStatus::Failed;
        r.message = "the desktop store sells no product " + productId;
        Send(done, r, true);
        return;
    }
    if (!sheet) {
        r.status = BillingStatus::Failed;
        r.message = "this scene has no purchase sheet";
        Send(done, r, true);
        return;
    }
    // Parked before the sheet is shown, so that an answer finds the purchase waiting. From here
    // the callback is reached only through Answer.
    waiting_ = {true, productId, developerPayload, std::move(done)};
    sheet->Show(pack->title, pack->price, pack->picture);
}

void DesktopBillingService::Answer(bool pay) {
    // A second answer for the same purchase does nothing, so one purchase cannot be paid twice
    // from the sheet.
    if (!waiting_.active) return;
    Waiting w = std::move(waiting_);
    // Moving a struct only copies its bool, so `active` would stay true without this reset.
    waiting_ = {};
    if (pay) {
        Pay(w.productId, w.payload, w.done);
        return;
    }
    BillingResult r;
    r.status = BillingStatus::Cancelled;
    r.message = "the player cancelled the purchase";
    Send(w.done, r, true);
}

void DesktopBillingService::Pay(const std::string& productId, const std::string& payload, const Callback& done) {
    BillingResult r;
    // Read again for each payment, so a key file changed while the game runs counts from the next
    // purchase.
    const std::optional<std::string> pem = engine::files::ReadText(settings_.signingKey);
    std::string why;
    const std::string token = NewId();
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              engine_.clock.UtcNow().time_since_epoch())
                              .count();
    const nlohmann::json data = {
        {"orderId", "DESK." + NewId().substr(0, 16)},
        {"packageName", kPackageName},
        {"productId", productId},
        {"purchaseTime", now},
        {"purchaseState", 0},
        {"developerPayload", payload},
        {"purchaseToken", token},
    };
    // The signature covers these exact bytes. The same string is kept as `originalJson` and saved
    // as it is, because writing the JSON out again could change it and break the check.
    const std::string signedData = data.dump();
    const std::optional<std::string> signature =
        pem ? SignPurchaseData(*pem, signedData, why) : std::optional<std::string>();
    if (!signature) {
        r.status = BillingStatus::Failed;
        r.message = "the desktop store cannot sign purchases: " +
                    (pem ? why : "no signing key at " + settings_.signingKey.string() + " (--billing-key FILE)");
        Send(done, r, true);
        return;
    }
    PurchaseInfo p;
    p.productId = productId;
    p.purchaseToken = token;
    p.developerPayload = payload;
    p.originalJson = signedData;
    p.signature = *signature;
    account_.push_back({p, false});
    // Success is reported only once the account is stored. If the write fails, the new entry is
    // taken back out, so the player neither owns nor is told of the purchase.
    if (!SaveAccount()) {
        account_.pop_back();
        r.status = BillingStatus::Failed;
        r.message = "the desktop store could not write its account";
        Send(done, r, true);
        return;
    }
    engine_.log.Info("Desktop store: paid " + productId);
    r.status = BillingStatus::Success;
    r.message = "purchase of " + productId + " succeeded";
    r.purchase = p;
    Send(done, r, true);
}

void DesktopBillingService::Consume(const std::string& purchaseToken, Callback done) {
    engine_.log.Info("Desktop store: consuming a purchase");
    BillingResult r;
    if (!connected_) {
        r.status = BillingStatus::Disconnected;
        r.message = "the desktop store is not connected";
        Send(done, r, true);
        return;
    }
    for (Owned& o : account_) {
        if (o.purchase.purchaseToken != purchaseToken) continue;
        // A token consumed earlier in this run is still in the list, so a second consume ends in
        // the failure answer below.
        if (o.consumed) break;
        // Set before saving, because SaveAccount leaves out consumed entries; a failed write sets
        // it back and the purchase stays owned.
        o.consumed = true;
        if (!SaveAccount()) {
            o.consumed = false;
            r.status = BillingStatus::Failed;
            r.message = "the desktop store could not write its account";
            Send(done, r, true);
            return;
        }
        engine_.log.Info("Desktop store: consumed " + o.purchase.productId);
        r.status = BillingStatus::Success;
        r.message = "consumed";
        r.purchase = o.purchase;
        // Changes only the copy in the answer. The signed data inside it still says state 0, as it
        // did when it was signed.
        r.purchase->purchaseState = PurchaseState::Consumed;
        Send(done, r, true);
        return;
    }
    r.status = BillingStatus::Failed;
    r.message = "the account owns no such unconsumed purchase";
    Send(done, r, true);
}

void DesktopBillingService::QueryPurchases(Callback done) {
    BillingResult r;
    if (!connected_) {
        r.status = BillingStatus::Disconnected;
        r.message = "the desktop store is not connected";
        Send(done, r, false);
        return;
    }
    r.status = BillingStatus::Success;
    r.message = "owned purchases";
    for (const Owned& o : account_)
        if (!o.consumed) r.owned.push_back(o.purchase);
    Send(done, r, false);
}

// Turns 16 bytes into 32 hex digits, high half first: the byte 0xa7 becomes "a7".
std::string DesktopBillingService::NewId() const {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        // Unique enough for a test store when the generator is not seeded.
        const auto t = std::chrono::steady_clock::now().time_since_epoch().count();
        // The remainder keeps the shift below 64 bits, so the clock's eight bytes are used twice:
        // byte 9 repeats byte 1.
        for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(t >> (8 * (i % 8)));
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

// With no data directory or no usable file, the account simply starts empty.
void DesktopBillingService::LoadAccount() {
    if (engine_.dataDir().empty()) return;
    const std::filesystem::path file = engine_.dataDir() / kAccountFile;
    if (!engine::files::Exists(file)) return;
    const std::optional<nlohmann::json> doc = engine::files::ReadJson(file, &engine_.log);
    if (!doc || !doc->is_object() || !doc->contains("purchases") || !(*doc)["purchases"].is_array()) return;
    for (const nlohmann::json& p : (*doc)["purchases"]) {
        if (!p.is_object()) continue;
        Owned o;
        o.purchase.productId = p.value("productId", "");
        o.purchase.purchaseToken = p.value("purchaseToken", "");
        o.purchase.developerPayload = p.value("developerPayload", "");
        o.purchase.originalJson = p.value("signedData", "");
        o.purchase.signature = p.value("signature", "");
        o.consumed = p.value("consumed", false);
        // Consume finds purchases by token, so an entry without one could never be used up and is
        // dropped.
        if (!o.purchase.purchaseToken.empty()) account_.push_back(std::move(o));
    }
}

// Rewrites the whole list each time. Without a data directory it reports success and purchases
// last only as long as this object; returning false would make every payment fail.
bool DesktopBillingService::SaveAccount() {
    if (engine_.dataDir().empty()) return true;
    nlohmann::json list = nlohmann::json::array();
    // Consumed purchases are the store's history, not the account's: only owned ones are kept.
    for (const Owned& o : account_) {
        if (o.consumed) continue;
        list.push_back({{"productId", o.purchase.productId},
                        {"purchaseToken", o.purchase.purchaseToken},
                        {"developerPayload", o.purchase.developerPayload},
                        {"signedData", o.purchase.originalJson},
                        {"signature", o.purchase.signature},
                        {"consumed", o.consumed}});
    }
    const nlohmann::json doc = {{"purchases", list}};
    return engine::files::WriteTextAtomic(engine_.dataDir() / kAccountFile, doc.dump(1), &engine_.log);
}

}  // namespace game::billing
