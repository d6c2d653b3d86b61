#pragma once

#include <string>
#include <string_view>

namespace engine {

// HMAC-SHA-256 of `message` under `key`, as 64 lower-case hex digits (OpenSSL's).
std::string HmacSha256Hex(std::string_view key, std::string_view message);
// SHA-256 of `bytes`: its 32 raw bytes, or empty when the digest cannot be made.
std::string Sha256(std::string_view bytes);
// The first `bytes` bytes of `raw` (all of them by default) as lower-case hex digits.
std::string HexOf(std::string_view raw, std::size_t bytes = std::string_view::npos);

}  // namespace engine
