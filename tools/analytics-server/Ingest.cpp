/*
 * Turns an uploaded batch of game events into checked records, and makes and verifies the signed
 * tokens sent along with it. A compressed body goes through Gunzip; ParseEventList then has a
 * Reader build a tree of Values, picks the required members out of each event and has Write turn
 * its parameters back into JSON text. Issue and Check are two halves of one scheme and must share
 * a secret, the one state kept between calls. Bad input comes back as an empty optional or false,
 * while a lack of random bytes throws.
 */
#include "tools/analytics-server/Ingest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace analytics_server {

namespace {

// --- The batch document -----------------------------------------------------------------------

struct Value {
    // The kind decides which of the fields below means anything; the others keep their defaults.
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    // A number keeps its spelling, so 1.50 or a 30-digit integer leaves Write as it came in, with
    // no rounding through a double.
    std::string text;  // a string's bytes, a number's literal text
    bool flag = false;
    std::vector<Value> items;
    // A list rather than a map: members keep the order of the source, and a repeated name is kept
    // as well.
    std::vector<std::pair<std::string, Value>> members;
};

// Recursive descent over text it does not own: t_ is a view, so the bytes must outlive the Reader,
// while the Values it returns hold copies. p_ is the index of the next unread byte and only moves
// forward. Errors leave as Fail's exception, so no half-built tree reaches the caller.
class Reader {
  public:
    explicit Reader(std::string_view t) : t_(t) {}

    // Parse stops right after the value, so the rest is checked here: {} followed by blanks
    // passes, {}x fails at byte 2.
    Value Document() {
        Value v = Parse(0);
        Space();
        if (p_ != t_.size()) Fail("text after the document");
        return v;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(what + " at byte " + std::to_string(p_));
    }
    void Space() {
        while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r')) ++p_;
    }
    // Skips white space even when it returns false, so the caller is then already at the next
    // token.
    bool Take(char c) {
        Space();
        if (p_ < t_.size() && t_[p_] == c) {
            ++p_;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) Fail(std::string("'") + c + "' expected");
    }
    // substr stops at the end of the text, so a rest that is too short just compares unequal. What
    // follows the word is not looked at: truex reads as true, and the x is refused by whoever
    // reads on.
    bool Word(std::string_view w) {
        if (t_.substr(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }

    // The document is depth 0 and each list or object adds one, so depth 64 is still read and 65
    // is refused. This bounds the recursion here and also in Write, which walks the same tree. An
    // event's parameters object sits at depth 3.
    Value Parse(int depth) {
        if (depth > 64) Fail("nesting too deep");
        Space();
        if (p_ >= t_.size()) Fail("a value expected");
        Value v;
        const char c = t_[p_];
        if (c == '{') {
            ++p_;
            v.kind = Value::Kind::Object;
            // The empty object is handled here because the loop demands a member first; for the
            // same reason a comma before the closing brace fails.
            if (Take('}')) return v;
            do {
                Space();
                if (p_ >= t_.size() || t_[p_] != '"') Fail("a member name expected");
                std::string name = String();
                Expect(':');
                v.members.emplace_back(std::move(name), Parse(depth + 1));
            } while (Take(','));
            Expect('}');
        } else if (c == '[') {
            ++p_;
            v.kind = Value::Kind::Array;
            if (Take(']')) return v;
            do v.items.push_back(Parse(depth + 1));
            while (Take(','));
            Expect(']');
        } else if (c == '"') {
            v.kind = Value::Kind::String;
            v.text = String();
        } else if (Word("true")) {
            v.kind = Value::Kind::Bool;
            v.flag = true;
        } else if (Word("false")) {
            v.kind = Value::Kind::Bool;
        } else if (Word("null")) {
            v.kind = Value::Kind::Null;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            v.kind = Value::Kind::Number;
            v.text = Number();
        } else {
            Fail("unexpected character");
        }
        return v;
    }

    // Called with p_ on a minus or a digit, so the first t_[p_] exists. It checks the JSON grammar
    // and returns the text; no value is computed.
    std::string Number() {
        const std::size_t start = p_;
        auto digits = [this] {
            const std::size_t from = p_;
            while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
            return p_ - from;
        };
        if (t_[p_] == '-') ++p_;
        // No digit is taken after a leading 0, so 01 yields 0 and leaves the 1 for the caller to
        // refuse.
        if (p_ < t_.size() && t_[p_] == '0')
            ++p_;
        else if (digits() == 0)
            Fail("a digit expected");
        if (p_ < t_.size() && t_[p_] == '.') {
            ++p_;
            if (digits() == 0) Fail("a digit expected after the point");
        }
        if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
            ++p_;
            if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
            if (digits() == 0) Fail("a digit expected in the exponent");
        }
        return std::string(t_.substr(start, p_ - start));
    }

    // Four hex digits, the highest first: 20AC builds up as 0x2, 0x20, 0x20A, 0x20AC. The length
    // is checked once, so the loop needs no test of its own.
    unsigned Hex4() {
        if (p_ + 4 > t_.size()) Fail("a \\u escape cut short");
        unsigned v = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = t_[p_++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f')
                v |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                v |= static_cast<unsigned>(h - 'A' + 10);
            else
                Fail("a bad \\u escape");
        }
        return v;
    }

    // U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, which is E2 82 AC.
    // String has already ruled out lone surrogates, and a surrogate pair reaches U+10FFFF at most,
    // so four bytes are enough.
    static void Utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }

    // A string; raw bytes below 0x20 are part of it, as the game writes them.
    std::string String() {
        ++p_;  // the opening quote
        std::string out;
        for (;;) {
            if (p_ >= t_.size()) Fail("a string without its closing quote");
            const char c = t_[p_++];
            if (c == '"') return out;
            // Bytes are copied one by one, so UTF-8 sequences in the source pass through as they
            // stand.
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (p_ >= t_.size()) Fail("an escape cut short");
            const char e = t_[p_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case '/':
                    out.push_back('/');
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    unsigned cp = Hex4();
                    // Characters above U+FFFF come as two escapes, each half carrying ten bits.
                    // For D83D DE00 the sum is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        if (p_ + 2 > t_.size() || t_[p_] != '\\' || t_[p_ + 1] != 'u')
                            Fail("a lone surrogate");
                        p_ += 2;
                        const unsigned low = Hex4();
                        if (low < 0xDC00 || low > 0xDFFF) Fail("a lone surrogate");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        Fail("a lone surrogate");
                    }
                    // An escaped U+0000 becomes a real zero byte in the string, so users of the
                    // text must go by its length.
                    Utf8(out, cp);
                    break;
                }
                default:
                    Fail("an unknown escape");
            }
        }
    }

    std::string_view t_;
    std::size_t p_ = 0;
};

void WriteString(std::string& out, const std::string& s) {
    static const char* hex = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

void Write(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null:
            out += "null";
            break;
        case Value::Kind::Bool:
            out += v.flag ? "true" : "false";
            break;
        case Value::Kind::Number:
            out += v.text;
            break;
        case Value::Kind::String:
            WriteString(out, v.text);
            break;
        case Value::Kind::Array:
            out.push_back('[');
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (i) out.push_back(',');
                Write(out, v.items[i]);
            }
            out.push_back(']');
            break;
        case Value::Kind::Object:
            out.push_back('{');
            for (std::size_t i = 0; i < v.members.size(); ++i) {
                if (i) out.push_back(',');
                WriteString(out, v.members[i].first);
                out.push_back(':');
                Write(out, v.members[i].second);
            }
            out.push_back('}');
            break;
    }
}

// The first of several equal names wins. The pointer leads into the object itself, so it lasts as
// long as that does.
const Value* Member(const Value& object, std::string_view name) {
    for (const auto& [key, value] : object.members)
        if (key == name) return &value;
    return nullptr;
}

}  // namespace

// All or nothing: one bad event refuses the batch, and the reason gives its index, counted from 0.
// An empty list succeeds with an empty vector, and members not asked for are ignored. The catch
// below turns the exceptions of Reader and of the checks here into nullopt.
std::optional<std::vector<Event>> ParseEventList(std::string_view text, std::string& why) {
    try {
        const Value doc = Reader(text).Document();
        if (doc.kind != Value::Kind::Object) throw std::runtime_error("the document is not an object");
        const Value* events = Member(doc, "events");
        if (!events || events->kind != Value::Kind::Array) throw std::runtime_error("no \"events\" list");
        std::vector<Event> out;
        out.reserve(events->items.size());
        for (std::size_t i = 0; i < events->items.size(); ++i) {
            const Value& e = events->items[i];
            const std::string where = "event " + std::to_string(i);
            if (e.kind != Value::Kind::Object) throw std::runtime_error(where + " is not an object");
            Event ev;
            // Even when needed is false the member must be there as a string; it may then be
            // empty.
            auto text_of = [&](const char* name, std::string& into, bool needed) {
                const Value* v = Member(e, name);
                if (!v || v->kind != Value::Kind::String)
                    throw std::runtime_error(where + ": \"" + name + "\" is not a string");
                if (needed && v->text.empty())
                    throw std::runtime_error(where + ": \"" + name + "\" is empty");
                into = v->text;
            };
            text_of("event_id", ev.event_id, true);
            text_of("event_name", ev.event_name, true);
            text_of("player_id", ev.player_id, false);
            text_of("session_id", ev.session_id, false);
            text_of("timestamp", ev.timestamp, false);
            const Value* params = Member(e, "parameters");
            if (!params || params->kind != Value::Kind::Object)
                throw std::runtime_error(where + ": \"parameters\" is not an object");
            Write(ev.parameters, *params);
            out.push_back(std::move(ev));
        }
        return out;
    } catch (const std::exception& ex) {
        why = ex.what();
        return std::nullopt;
    }
}

// Inflates in steps of 16 KB until zlib reports the end of the stream. From inflateInit2 on z
// holds memory of zlib's, so each way out must pass inflateEnd. Empty input is reported as cut
// short, since inflate can make no progress and returns Z_BUF_ERROR.
std::optional<std::string> Gunzip(std::string_view data, std::size_t limit, std::string& why) {
    z_stream z{};
    // 32 more window bits: a gzip or a zlib header, found by its first bytes.
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        why = "the decompressor could not start";
        return std::nullopt;
    }
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            why = rc == Z_BUF_ERROR ? "the gzip stream is cut short" : "the gzip stream is damaged";
            inflateEnd(&z);
            return std::nullopt;
        }
        out.append(chunk, sizeof chunk - z.avail_out);
        // Tested after each chunk, so the output passes the limit by one chunk at most, however
        // far the input would expand.
        if (out.size() > limit) {
            why = "the body inflates past " + std::to_string(limit) + " bytes";
            inflateEnd(&z);
            return std::nullopt;
        }
        // Input used up and room left in the chunk: inflate has given out what it had and the end
        // mark has not come. A full chunk proves nothing, as more output may be waiting, so then
        // the loop goes round again.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
            why = "the gzip stream is cut short";
            inflateEnd(&z);
            return std::nullopt;
        }
    }
    // inflate stops at the end of the first gzip member, so a second member appended to it counts
    // as trailing bytes too.
    const bool trailing = z.avail_in != 0;
    inflateEnd(&z);
    if (trailing) {
        why = "bytes after the gzip stream";
        return std::nullopt;
    }
    return out;
}

// --- Tokens --------------------------------------------------------------------------------------

std::string Base64UrlEncode(std::string_view bytes) {
    // Three bytes become four letters and no = padding is added: M gives TQ, Ma gives TWE, Man
    // gives TWFu.
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(abc[(v >> 18) & 63]);
        out.push_back(abc[(v >> 12) & 63]);
        out.push_back(abc[(v >> 6) & 63]);
        out.push_back(abc[v & 63]);
    }
    if (bytes.size() - i == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out.push_back(abc[(v >> 18) & 63]);
        out.push_back(abc[(v >> 12) & 63]);
    } else if (bytes.size() - i == 2) {
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out.push_back(abc[(v >> 18) & 63]);
        out.push_back(abc[(v >> 12) & 63]);
        out.push_back(abc[(v >> 6) & 63]);
    }
    return out;
}

// acc takes in six bits a letter and gives a byte once eight are there; older bits drop off the
// top of the unsigned value. TWE is 19, 22, 4: after two letters 1238 >> 4 is 77 (M), after the
// third 79236 >> 2 ends in 97 (a), with two zero bits left. TWF would leave 01 and is refused.
std::optional<std::string> Base64UrlDecode(std::string_view text) {
    // A single letter left over holds six bits, less than a byte, so no encoding has length 1, 5
    // or 9.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '-')
            v = 62;
        else if (c == '_')
            v = 63;
        else
            return std::nullopt;
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    // Unused low bits must be zero, so each token has one spelling.
    if (bits > 0 && (acc & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// CRYPTO_memcmp takes one length for both sides, so unequal sizes must be turned away first.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Two digits a byte, so RandomHex(8) gives 16 characters.
std::string RandomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes to be had");
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

std::string Sha256Hex(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digest) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    return out;
}

namespace {

// The result is 32 raw bytes and may contain zeros, hence the string is built with its length.
std::string HmacSha256(const std::string& key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &length))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<const char*>(mac), length);
}

// Whole seconds since the Unix epoch, the unit JWT uses for iat and exp.
long long Seconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

// The secret is kept in memory, so tokens from an earlier run fail the signature check after a
// restart.
TokenIssuer::TokenIssuer() {
    secret_.resize(32);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(secret_.data()), 32) != 1)
        throw std::runtime_error("no random bytes to be had");
}

// The signature covers the first two parts as encoded, with the dot between them. The random jti
// makes two tokens of the same second differ; Check reads neither it nor iss nor iat.
std::string TokenIssuer::Issue(std::chrono::seconds lifetime,
                               std::chrono::system_clock::time_point now) const {
    const std::string header = Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const nlohmann::json claims = {{"iss", "analytics-server"},
                                   {"iat", Seconds(now)},
                                   {"exp", Seconds(now) + lifetime.count()},
                                   {"jti", RandomHex(8)}};
    const std::string signingInput = header + "." + Base64UrlEncode(claims.dump());
    return signingInput + "." + Base64UrlEncode(HmacSha256(secret_, signingInput));
}

// The order matters: shape, encoding and algorithm come first, then the signature, and the claims
// are parsed after the signature has matched.
bool TokenIssuer::Check(std::string_view token, std::chrono::system_clock::time_point now,
                        std::string& why) const {
    const auto first = token.find('.');
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    // Exactly two dots are wanted: a.b and a.b.c.d are both refused.
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
        why = "not a JWT";
        return false;
    }
    const auto header = Base64UrlDecode(token.substr(0, first));
    const auto payload = Base64UrlDecode(token.substr(first + 1, second - first - 1));
    const auto signature = Base64UrlDecode(token.substr(second + 1));
    if (!header || !payload || !signature) {
        why = "not base64url";
        return false;
    }
    try {
        const nlohmann::json h = nlohmann::json::parse(*header);
        // Only the algorithm this server signs with: never "none", never another key type.
        if (!h.is_object() || h.value("alg", "") != "HS256") {
            why = "not an HS256 token";
            return false;
        }
        // Computed over the text as received, not over JSON written anew, whose spacing or member
        // order could differ.
        if (!ConstantTimeEquals(HmacSha256(secret_, token.substr(0, second)), *signature)) {
            why = "bad signature";
            return false;
        }
        const nlohmann::json p = nlohmann::json::parse(*payload);
        if (!p.is_object() || !p.contains("exp") || !p["exp"].is_number_integer()) {
            why = "no expiry";
            return false;
        }
        // The second named by exp already counts as expired: a token issued at 1000 for 60 seconds
        // passes at 1059 and fails at 1060.
        if (Seconds(now) >= p["exp"].get<long long>()) {
            why = "expired";
            return false;
        }
    } catch (const std::exception&) {
        // Also reached when alg is present but not a string, since value() throws on a wrong type.
        why = "not JSON";
        return false;
    }
    return true;
}

}  // namespace analytics_server
