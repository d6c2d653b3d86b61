#pragma once

// The pieces of the development analytics server that do not touch a socket: the batch
// document's reader, the bearer tokens and gunzip. The server's main file wires them to HTTP.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace analytics_server {

// One event of a batch, its parameters as canonical JSON (control characters escaped), so the
// stored text is plain JSON whatever the game sent.
struct Event {
    std::string event_id;
    std::string event_name;
    std::string player_id;
    std::string session_id;
    std::string timestamp;
    std::string parameters;  // a JSON object
};

// Reads {"events":[{...},...]} as the game writes it: standard JSON, except that raw control
// characters (U+0000 to U+001F) are taken inside strings, since the game's writer leaves
// those other than line feed, carriage return and tab unescaped. Every event needs a
// non-empty event_id and event_name, the strings player_id, session_id and timestamp, and an
// object of parameters. Nullopt with the reason in `why` for anything else.
std::optional<std::vector<Event>> ParseEventList(std::string_view text, std::string& why);

// gzip (or zlib) to bytes, at most `limit` bytes out; nullopt when the stream is damaged,
// truncated or larger.
std::optional<std::string> Gunzip(std::string_view data, std::size_t limit, std::string& why);

// HS256 JSON Web Tokens with an expiry, signed and checked with OpenSSL's HMAC.
class TokenIssuer {
  public:
    // A random secret of 32 bytes, new for each run of the server.
    TokenIssuer();
    explicit TokenIssuer(std::string secret) : secret_(std::move(secret)) {}

    std::string Issue(std::chrono::seconds lifetime, std::chrono::system_clock::time_point now) const;
    // True for a token this issuer signed whose "exp" lies after `now`; `why` says what failed.
    bool Check(std::string_view token, std::chrono::system_clock::time_point now, std::string& why) const;

  private:
    std::string secret_;
};

std::string Base64UrlEncode(std::string_view bytes);
std::optional<std::string> Base64UrlDecode(std::string_view text);
// Equal length and equal bytes, in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);
std::string RandomHex(std::size_t bytes);
std::string Sha256Hex(std::string_view bytes);

}  // namespace analytics_server
