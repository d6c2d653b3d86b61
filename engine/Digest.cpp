/*
 * Makes SHA-256 digests through OpenSSL and writes bytes as hex; the keyed hash leaves as hex, the
 * plain one as raw bytes.
 */
#include "engine/Digest.h"

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace engine {

std::string HexOf(std::string_view raw, std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    // Turns the default npos into the real size, so the loop stays inside `raw`.
    const std::size_t n = std::min(bytes, raw.size());
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // Plain char may be signed, and a negative value would index before `digits`; unsigned,
        // 0xAF gives 10 and 15, "af".
        const auto b = static_cast<unsigned char>(raw[i]);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

std::string HmacSha256Hex(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length))
        return {};
    return HexOf(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string Sha256(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) || length != 32) return {};
    // Built with its length, since a digest may hold zero bytes.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace engine
