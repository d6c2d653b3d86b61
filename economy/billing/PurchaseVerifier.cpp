/*
 * Checks signed purchase records with OpenSSL and turns a valid one into a PurchaseInfo; it can
 * also sign data so that the same check accepts it. A check decodes the Base64 key and signature,
 * verifies the RSA/SHA-1 signature over the raw text, and parses that text as JSON only once the
 * signature matches. The overload taking a PurchaseInfo runs this check first and then adds its
 * own tests of state and product. A failed check or signing returns nullopt with a reason in
 * `why`; no state is kept between calls.
 */
#include "economy/billing/PurchaseVerifier.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace game::billing {

namespace {

// Lets unique_ptr release the OpenSSL key through its own free function, so the early returns
// below need no cleanup code.
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using PKey = std::unique_ptr<EVP_PKEY, PKeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

bool IsBase64Char(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

// Four characters are reserved for each started group of three bytes: 5 bytes give 4 * ((5 + 2) /
// 3) = 8. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own terminator,
// and leaves it out of the count it returns.
std::string Base64Encode(const std::string& bytes) {
    if (bytes.empty()) return {};
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(const std::string& text) {
    // Keys are often pasted with line breaks; anything else that is not Base64 is refused.
    std::string clean;
    clean.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        if (!IsBase64Char(c) && c != '=') return std::nullopt;
        clean.push_back(static_cast<char>(c));
    }
    // Base64 comes in groups of four characters, so another length, or text that was nothing but
    // whitespace, is refused before decoding.
    if (clean.empty() || clean.size() % 4 != 0) return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    // Each group of four yields three bytes, padding included, so the buffer of size / 4 * 3 is
    // filled exactly. A negative result means the decoder refused the text.
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    // DecodeBlock counts the padding as zero bytes.
    std::size_t size = static_cast<std::size_t>(n);
    // "TWE=" decodes to 3 counted bytes; the one '=' takes off 1 and leaves the two bytes "Ma".
    // Without this, a padded key or signature would carry extra zero bytes at its end.
    if (clean.ends_with("==")) size -= 2;
    else if (clean.ends_with("=")) size -= 1;
    out.resize(size);
    return out;
}

std::optional<PurchaseInfo> VerifyPurchase(const std::string& publicKey, const std::string& signedData,
                                           const std::string& signature, std::string& why) {
    const std::optional<std::string> der = Base64Decode(publicKey);
    if (!der) {
        why = "the market's public key is not Base64";
        return std::nullopt;
    }
    // d2i_PUBKEY moves the pointer it is given past what it has read, so it gets this separate
    // one; `der` keeps owning the bytes.
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    PKey key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size())));
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA) {
        why = "the market's public key is not an RSA public key";
        return std::nullopt;
    }
    if (signature.empty()) {
        why = "the purchase has no signature";
        return std::nullopt;
    }
    const std::optional<std::string> sig = Base64Decode(signature);
    if (!sig) {
        why = "the purchase's signature is not Base64";
        return std::nullopt;
    }
    MdCtx ctx(EVP_MD_CTX_new());
    // The digest has to be the one SignPurchaseData uses. No padding is set, so the RSA default,
    // PKCS #1 v1.5, applies on both sides.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1) {
        why = "the signature check could not start";
        return std::nullopt;
    }
    // The signature covers the exact bytes of `signedData`: changed spacing or reordered JSON
    // fields would already fail here. EVP_DigestVerify answers 1 for a match, 0 for a mismatch and
    // may answer negative on an error, hence the test against 1 rather than for non-zero.
    const int verdict = EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                                         reinterpret_cast<const unsigned char*>(signedData.data()), signedData.size());
    if (verdict != 1) {
        why = "the purchase's signature does not match the market's key";
        return std::nullopt;
    }

    // With exceptions turned off, malformed text gives a discarded value, which is not an object
    // and so fails the next test too.
    const nlohmann::json data = nlohmann::json::parse(signedData, nullptr, false);
    if (!data.is_object()) {
        why = "the signed purchase data is not a JSON object";
        return std::nullopt;
    }
    // Reads a string field; a field of another type counts as absent, so a numeric "productId" is
    // refused like a missing one.
    auto text = [&](const char* name) -> std::optional<std::string> {
        auto it = data.find(name);
        if (it == data.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    PurchaseInfo info;
    const std::optional<std::string> product = text("productId");
    const std::optional<std::string> token = text("purchaseToken");
    if (!product || product->empty() || !token || token->empty()) {
        why = "the signed purchase data has no product id or purchase token";
        return std::nullopt;
    }
    // Tokens become parts of preference keys and lines of a list: control characters have no
    // place in them.
    for (unsigned char c : *token)
        if (c < 0x20 || c == 0x7f) {
            why = "the purchase token has control characters";
            return std::nullopt;
        }
    info.productId = *product;
    info.purchaseToken = *token;
    info.developerPayload = text("developerPayload").value_or("");
    const auto state = data.find("purchaseState");
    const int s = state != data.end() && state->is_number_integer() ? state->get<int>() : 0;
    // 1 maps to Refunded and 2 to Consumed; other numbers, and a state that is absent or not an
    // integer, read as Purchased.
    info.purchaseState = s == 1 ? PurchaseState::Refunded : s == 2 ? PurchaseState::Consumed : PurchaseState::Purchased;
    // The signed text and its signature are kept unchanged, so the record can be passed to the
    // other overload and verified again.
    info.originalJson = signedData;
    info.signature = signature;
    return info;
}

std::optional<PurchaseInfo> VerifyPurchase(const std::string& publicKey, const PurchaseInfo& purchase,
                                           const std::string& expectedProductId, std::string& why) {
    // Just the JSON text and the signature of `purchase` are used. Its other fields are ignored,
    // and the caller gets the values read from the signed text instead. On failure `why` already
    // holds the inner check's reason.
    std::optional<PurchaseInfo> verified = VerifyPurchase(publicKey, purchase.originalJson, purchase.signature, why);
    if (!verified) return std::nullopt;
    if (verified->purchaseState != PurchaseState::Purchased) {
        why = "the purchase is not in the purchased state";
        return std::nullopt;
    }
    if (!expectedProductId.empty() && verified->productId != expectedProductId) {
        why = "the purchase is for " + verified->productId + ", not " + expectedProductId;
        return std::nullopt;
    }
    return verified;
}

std::optional<std::string> SignPurchaseData(const std::string& privateKeyPem, const std::string& data,
                                            std::string& why) {
    // The BIO reads the PEM text in place without copying it, so `privateKeyPem` has to outlive
    // it, as it does within this call.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
    PKey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key) {
        why = "the signing key is not a PEM private key";
        return std::nullopt;
    }
    MdCtx ctx(EVP_MD_CTX_new());
    std::size_t size = 0;
    // With a null output buffer EVP_DigestSign signs nothing yet and reports the largest size the
    // signature can have.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        why = "the purchase data could not be signed";
        return std::nullopt;
    }
    std::string sig(size, '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
        why = "the purchase data could not be signed";
        return std::nullopt;
    }
    // The second call sets `size` to the bytes really written, which may be fewer than the
    // maximum, so the buffer is cut to that.
    sig.resize(size);
    // Encoded this way, the result can go straight into VerifyPurchase as `signature`: a 256-byte
    // RSA signature becomes 344 characters.
    return Base64Encode(sig);
}

}  // namespace game::billing
