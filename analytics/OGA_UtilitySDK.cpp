/*
 * Writes analytics events as one JSON text and reads such text back. Each list is written through
 * Serialize, AppendEvent and AppendValueJson, which append to a single string. Reading is no
 * general JSON parse: DeserializeList finds the events array, SplitObjects cuts it into views of
 * the input, and ReadObject looks for member patterns spelled exactly as AppendEvent writes them,
 * so the two sides must change together. Text that is cut short still yields the events that could
 * be read, and the summary's whole flag is set only when the frame, the gaps and each object
 * passed.
 */
#include "analytics/OGA_UtilitySDK.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>

#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_Timestamp.h"

namespace OrvoGameAnalytics {

namespace {

using Inv = OGA_Invariant;
constexpr std::size_t npos = std::string_view::npos;

// Indexed by byte: the letter that follows the backslash in the escaped form, or 0 for a byte that
// is copied unchanged.
constexpr std::array<char, 256> kEscapes = [] {
    std::array<char, 256> t{};
    t[static_cast<unsigned char>('\\')] = '\\';
    t[static_cast<unsigned char>('"')] = '"';
    t[static_cast<unsigned char>('\n')] = 'n';
    t[static_cast<unsigned char>('\r')] = 'r';
    t[static_cast<unsigned char>('\t')] = 't';
    return t;
}();

// The step is the length WhiteSpaceAt reports, so white space of several bytes is passed in one
// go; a length of 0 ends the loop.
std::size_t SkipWhite(std::string_view s, std::size_t i) {
    while (std::size_t n = Inv::WhiteSpaceAt(s, i)) i += n;
    return i;
}

// The first occurrence of `needle` in `hay` at or after `from`, by the C library's substring
// search (far faster than a first-character scan when the first character is a quote).
std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from = 0) {
    // Without this test the unsigned subtraction below would wrap round to a huge length. memmem
    // is an extension of the C library, not part of standard C++.
    if (from > hay.size()) return npos;
    const void* hit = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data()) : npos;
}

// Bit 7 of each byte of `v` that equals `b` is set; bytes above the lowest hit may be flagged
// wrongly, so only the lowest flag counts.
inline std::uint64_t BytesEqual(std::uint64_t v, unsigned char b) {
    // A byte equal to b becomes 0 in x, and subtracting 1 from it sets its bit 7. The borrow then
    // reaches the next byte: in the text "# with b = '"', the # leaves 1, loses 1 and the borrow,
    // and is flagged as well. Such false flags need a true hit below them.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    std::uint64_t x = v ^ (kOnes * b);
    return (x - kOnes) & ~x & (kOnes << 7);
}

// The first double quote at or after `i` that no backslash escapes; npos when there is none.
// Strings are short and many, so it looks at eight bytes at a time rather than calling memchr.
std::size_t FindUnescapedQuote(std::string_view s, std::size_t i) {
    const char* p = s.data();
    const std::size_t n = s.size();
    // The lowest flag stands for the earliest character only when the first byte in memory is the
    // lowest of the word. On other machines the plain loop below does all the work.
    if constexpr (std::endian::native == std::endian::little) {
        while (i + 8 <= n) {
            std::uint64_t v;
            std::memcpy(&v, p + i, 8);
            // False flags lie above a true hit of their own pattern, so the lowest bit of the
            // combined word is still a true quote or backslash.
            std::uint64_t hits = BytesEqual(v, '"') | BytesEqual(v, '\\');
            if (!hits) {
                i += 8;
                continue;
            }
            // The flag of byte k is bit 8k + 7, so dividing by 8 gives k: bit 23 means byte 2.
            i += static_cast<std::size_t>(std::countr_zero(hits)) / 8;
            if (p[i] == '"') return i;
            i += 2;  // the backslash and the character it escapes
        }
    }
    // Handles the last seven bytes or fewer. A backslash at the very end moves i past n, which
    // ends the loop with npos.
    while (i < n) {
        if (p[i] == '"') return i;
        i += p[i] == '\\' ? 2 : 1;
    }
    return npos;
}

// The top-level {...} objects of an array's inner text, by the scan SplitJsonObjects documents.
template <class Emit>
void SplitObjects(std::string_view s, Emit&& emit) {
    // start is the position of the object being read, or -1 between objects; depth counts the
    // braces open around the current character.
    std::ptrdiff_t depth = 0;
    std::ptrdiff_t start = -1;
    const char* p = s.data();
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c == '\\') {
            ++i;  // the escaped character is skipped, in strings and out of them
        } else if (c == '"') {
            // Nothing inside a string counts: go straight to its closing quote.
            i = FindUnescapedQuote(s, i + 1);
            // An unclosed string hides the rest of the text, so the scan ends and an object still
            // open is not emitted.
            if (i == npos) return;
        } else if (c == '{') {
            if (depth == 0) start = static_cast<std::ptrdiff_t>(i);
            ++depth;
        } else if (c == '}') {
            if (depth == 1 && start >= 0) {
                // The object is a view into s, both braces included. DeserializeList measures the
                // gaps between objects from these addresses, so the text must not be copied in
                // between.
                emit(s.substr(static_cast<std::size_t>(start), i - static_cast<std::size_t>(start) + 1));
                start = -1;
                depth = 0;
            } else {
                --depth;
            }
        }
    }
}

std::string Unescape(std::string_view str) {
    std::string out;
    if (str.empty()) return out;
    const char* p = str.data();
    const std::size_t n = str.size();
    // Most of the work is saved when no backslash occurs. Otherwise the part before the first one
    // is copied as a block, and only the rest is examined character by character.
    const void* first = std::memchr(p, '\\', n);
    if (!first) return std::string(str);
    out.reserve(n);
    std::size_t i = static_cast<std::size_t>(static_cast<const char*>(first) - p);
    out.append(p, i);
    while (i < n) {
        char c = p[i];
        // A lone backslash at the end has nothing to escape and is copied as it is.
        if (c != '\\' || i + 1 >= n) {
            out.push_back(c);
            ++i;
            continue;
        }
        char e = p[i + 1];
        // 0 marks an escape that is not in the list. None of the listed ones produces a zero
        // character, so the two cases cannot be confused.
        char r = 0;
        switch (e) {
            case '"': r = '"'; break;
            case '/': r = '/'; break;
            case '\\': r = '\\'; break;
            case 'b': r = '\b'; break;
            case 'f': r = '\f'; break;
            case 'n': r = '\n'; break;
            case 'r': r = '\r'; break;
            case 't': r = '\t'; break;
            default: break;
        }
        if (r) {
            out.push_back(r);
            i += 2;
        } else {
            out.push_back('\\');  // kept; the next character is copied as it is
            ++i;
        }
    }
    return out;
}

// The value of a "key":"..." member whose pattern `"key":"` starts at `at`.
std::string StringValueAt(std::string_view json, std::size_t at, std::size_t patternSize) {
    // A missing member and an empty string both come back as "", so callers cannot tell them
    // apart.
    if (at == npos) return {};
    std::size_t from = at + patternSize;
    if (from >= json.size()) return {};
    std::size_t close = FindUnescapedQuote(json, from);
    // Without a closing quote the value runs to the end of the text.
    std::size_t end = close == npos ? json.size() : close;
    if (end == from) return {};
    return Unescape(json.substr(from, end - from));
}

// The raw text of a member whose pattern `"key":` starts at `at`.
std::string_view RawValueAt(std::string_view json, std::size_t at, std::size_t patternSize) {
    if (at == npos) return {};
    std::size_t i = SkipWhite(json, at + patternSize);
    if (i >= json.size()) return {};
    std::size_t end;
    if (json[i] == '"') {
        std::size_t close = FindUnescapedQuote(json, i + 1);
        // The quotes stay in the result; ReadObject uses them to tell a timestamp written as a
        // string from a bare number.
        end = close == npos ? json.size() : close + 1;
    } else {
        end = json.find_first_of(",}", i);
        if (end == npos) end = json.size();
    }
    return Inv::Trim(json.substr(i, end - i));
}

OGA_Value Scalar(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    if (text == "null") return nullptr;
    // Whole numbers take the narrowest type that holds them: 5 becomes an int32 and 3000000000 an
    // int64. Integers must be tried before doubles, or 5 would come back as a floating-point
    // value. Text that fits no form is kept as a string.
    if (auto i = Inv::ParseInt64(text)) {
        if (*i >= std::numeric_limits<std::int32_t>::min() && *i <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(*i);
        return *i;
    }
    if (auto d = Inv::ParseDouble(text, Inv::NumberStyle::Float)) return *d;
    return std::string(text);
}

void Parameters(std::string_view s, OGA_Parameters& dict) {
    const std::size_t n = s.size();
    if (dict.empty()) {
        // Every entry has a colon: one allocation instead of the vector's doublings.
        std::size_t colons = 0;
        // Colons inside string values are counted too, so the figure may be too high, which costs
        // only some spare room. The limit of 16 bounds both the counting and the reservation.
        for (std::size_t at = s.find(':'); at != npos && colons < 16; at = s.find(':', at + 1)) ++colons;
        dict.reserve(colons);
    }
    std::size_t i = 0;
    while (i < n) {
        i = SkipWhite(s, i);
        // Anything but a quote where a key should start ends the reading; entries already stored
        // stay in dict. Each round uses up at least the quotes of a key, so the loop always ends.
        if (i >= n || s[i] != '"') return;
        std::size_t keyEnd = s.find('"', i + 1);
        if (keyEnd == npos) return;
        std::string_view key = s.substr(i + 1, keyEnd - i - 1);
        i = keyEnd + 1;
        while (i < n) {
            if (s[i] == ':') {
                ++i;
            } else if (std::size_t w = Inv::WhiteSpaceAt(s, i)) {
                i += w;
            } else {
                break;
            }
        }
        if (i >= n) return;
        OGA_Value value;
        if (s[i] == '"') {
            std::size_t close = FindUnescapedQuote(s, i + 1);
            // With no closing quote the value takes the rest of the text, and i = n then ends the
            // loop.
            std::size_t end = close == npos ? n : close;
            value = Unescape(s.substr(i + 1, end - i - 1));
            i = close == npos ? n : close + 1;
        } else {
            std::size_t end = s.find_first_of(",}", i);
            if (end == npos) end = n;
            value = Scalar(Inv::Trim(s.substr(i, end - i)));
            i = end;
        }
        // An entry with an empty key is dropped, but only after its value has been passed, so that
        // the next key is found.
        if (!key.empty()) dict.Set(std::string(key), std::move(value));
        while (i < n) {
            if (s[i] == ',') {
                ++i;
            } else if (std::size_t w = Inv::WhiteSpaceAt(s, i)) {
                i += w;
            } else {
                break;
            }
        }
    }
}

void Warn(const OGA_UtilitySDK::WarningSink& warn, const std::string& message) {
    // The sink is optional; without one the message is dropped.
    if (!warn) return;
    try {
        warn(message);
    } catch (...) {
        // A reader that never throws cannot let its listener throw through it either.
    }
}

// These patterns hold no white space, so a member written with a space after its colon is not
// found. The timestamp pattern stops at the colon because its value may be a string or a number,
// and the parameters pattern includes the opening brace.
constexpr std::string_view kEventId = "\"event_id\":\"";
constexpr std::string_view kEventName = "\"event_name\":\"";
constexpr std::string_view kPlayerId = "\"player_id\":\"";
constexpr std::string_view kSessionId = "\"session_id\":\"";
constexpr std::string_view kTimestamp = "\"timestamp\":";
constexpr std::string_view kParameters = "\"parameters\":{";
// The order must match enum Member, whose values index the array that LocateMembers returns.
constexpr std::array<std::string_view, 6> kMembers{kEventId, kEventName, kPlayerId, kSessionId, kTimestamp, kParameters};
enum Member { EventId, EventName, PlayerId, SessionId, Timestamp, Params };

// Where each member pattern first occurs in the object, in one pass over its colons rather than
// a search from the start for each: every occurrence of a pattern has its colon at the same
// offset, so the first colon that completes a pattern marks that pattern's first occurrence.
std::array<std::size_t, 6> LocateMembers(std::string_view obj) {
    std::array<std::size_t, 6> at;
    at.fill(npos);
    std::size_t left = at.size();
    // The search stops once all six are found, which spares the colons inside the parameters. The
    // first occurrence has to win: AppendEvent writes the event's own members ahead of the
    // parameters, so a parameter that is itself called event_id comes later.
    for (std::size_t c = obj.find(':'); c != npos && left > 0; c = obj.find(':', c + 1)) {
        if (c == 0 || obj[c - 1] != '"') continue;
        for (std::size_t k = 0; k < kMembers.size(); ++k) {
            if (at[k] != npos) continue;
            const std::size_t colon = kMembers[k].find(':');
            // The key's last letter first: it tells the six keys apart before a full compare.
            if (c < colon || obj[c - 2] != kMembers[k][colon - 2]) continue;
            // c minus the colon's offset is where the pattern would start. In the event_id pattern
            // the colon is at offset 10, so a colon at 11 tests the text from position 1.
            if (obj.compare(c - colon, kMembers[k].size(), kMembers[k]) == 0) {
                at[k] = c - colon;
                --left;
            }
        }
    }
    return at;
}

// Reads one event object into `out`; returns why it was skipped, or "" when read.
std::string ReadObject(std::string_view obj, std::vector<OGA_EventModel>& out) {
    const auto at = LocateMembers(obj);
    OGA_EventModel ev;
    ev.event_id = StringValueAt(obj, at[EventId], kEventId.size());
    ev.event_name = StringValueAt(obj, at[EventName], kEventName.size());
    ev.player_id = StringValueAt(obj, at[PlayerId], kPlayerId.size());
    ev.session_id = StringValueAt(obj, at[SessionId], kSessionId.size());

    std::string_view raw = RawValueAt(obj, at[Timestamp], kTimestamp.size());
    if (!raw.empty()) {
        // Three forms are accepted: a quoted string is unescaped, a number is converted to the
        // usual text, and other bare text is kept as it stands. A number outside the range returns
        // before the push below, so the whole event is skipped.
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
            ev.timestamp = Unescape(raw.substr(1, raw.size() - 2));
        } else if (auto n = Inv::ParseDouble(raw, Inv::NumberStyle::Any)) {
            auto text = OGA_Timestamp::FromUnixNumber(*n);
            if (!text) return "timestamp " + std::string(raw) + " is no time between the years 1 and 9999";
            ev.timestamp = std::move(*text);
        } else {
            ev.timestamp = std::string(raw);
        }
    }

    if (std::size_t marker = at[Params]; marker != npos) {
        // The pattern ends with the brace, so its last character is the position FindClosingBrace
        // must start from. If no closing brace is found, the event is still read, with no
        // parameters.
        std::size_t open = marker + kParameters.size() - 1;
        std::ptrdiff_t close = OGA_UtilitySDK::FindClosingBrace(obj, static_cast<std::ptrdiff_t>(open));
        if (close > static_cast<std::ptrdiff_t>(open))
            Parameters(Inv::Trim(obj.substr(open + 1, static_cast<std::size_t>(close) - open - 1)), ev.parameters);
    }
    // An event without a name is dropped with no reason given; DeserializeList notices it because
    // the result has not grown.
    if (!ev.event_name.empty()) out.push_back(std::move(ev));
    return {};
}

template <class Range, class Get>
std::string Serialize(const Range& list, Get get) {
    std::string out;
    // 320 bytes per event is only a reservation, and longer events make the string grow as usual.
    out.reserve(16 + list.size() * 320);
    out += "{\"events\":[";
    bool first = true;
    for (const auto& item : list) {
        const OGA_EventModel* ev = get(item);
        // Null pointers in the list are passed over. The comma therefore depends on whether an
        // event has been written, not on the position in the list.
        if (!ev) continue;
        if (!first) out.push_back(',');
        first = false;
        OGA_UtilitySDK::AppendEvent(out, *ev);
    }
    out += "]}";
    return out;
}

}  // namespace

std::string OGA_UtilitySDK::SerializeList(std::span<const OGA_EventModel> list) {
    return Serialize(list, [](const OGA_EventModel& e) { return &e; });
}

std::string OGA_UtilitySDK::SerializeList(const std::deque<OGA_EventModel>& list) {
    return Serialize(list, [](const OGA_EventModel& e) { return &e; });
}

std::string OGA_UtilitySDK::SerializeList(std::span<const OGA_EventModel* const> list) {
    return Serialize(list, [](const OGA_EventModel* e) { return e; });
}

void OGA_UtilitySDK::AppendEvent(std::string& out, const OGA_EventModel& ev) {
    out += "{\"event_id\":\"";
    AppendEscaped(out, ev.event_id);
    out += "\",\"event_name\":\"";
    AppendEscaped(out, ev.event_name);
    out += "\",\"player_id\":\"";
    AppendEscaped(out, ev.player_id);
    out += "\",\"session_id\":\"";
    AppendEscaped(out, ev.session_id);
    out += "\",\"timestamp\":\"";
    // The member is written even when there is no timestamp, as an empty string, so the six
    // members always appear in the same order.
    if (ev.timestamp) AppendEscaped(out, *ev.timestamp);
    out += "\",\"parameters\":{";
    bool first = true;
    for (const auto& [key, value] : ev.parameters) {
        if (!first) out.push_back(',');
        first = false;
        out.push_back('"');
        AppendEscaped(out, key);
        out += "\":";
        AppendValueJson(out, value);
    }
    out += "}}";
}

std::string OGA_UtilitySDK::ValueToJson(const OGA_Value& val) {
    std::string out;
    AppendValueJson(out, val);
    return out;
}

void OGA_UtilitySDK::AppendValueJson(std::string& out, const OGA_Value& val) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // The branch is chosen at compile time for each type the value can hold. bool must be
            // tested before the integers, because it counts as an unsigned type and would
            // otherwise be written as 1 or 0.
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back('"');
                AppendEscaped(out, v);
                out.push_back('"');
            } else if constexpr (std::is_same_v<T, OGA_Value::Other>) {
                out.push_back('"');
                AppendEscaped(out, v.text);
                out.push_back('"');
            } else if constexpr (std::is_floating_point_v<T>) {
                // JSON has no notation for infinity or NaN, so both become null and read back as a
                // null value. float keeps its own branch because widening shows its rounding: 0.1f
                // as a double is 0.10000000149011612.
                if (!std::isfinite(v)) {
                    out += "null";
                } else if constexpr (std::is_same_v<T, float>) {
                    Inv::AppendFloat(out, v);
                } else {
                    Inv::AppendDouble(out, v);
                }
            } else if constexpr (std::is_signed_v<T>) {
                Inv::AppendInteger(out, static_cast<std::int64_t>(v));
            } else {
                Inv::AppendInteger(out, static_cast<std::uint64_t>(v));
            }
        },
        val.storage());
}

std::string OGA_UtilitySDK::EscapeJson(std::string_view str) {
    std::string out;
    AppendEscaped(out, str);
    return out;
}

void OGA_UtilitySDK::AppendEscaped(std::string& out, std::string_view str) {
    const char* p = str.data();
    const std::size_t n = str.size();
    std::size_t run = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
        // otherwise index before the table.
        char e = kEscapes[static_cast<unsigned char>(p[i])];
        if (!e) continue;
        // run is the start of the text not yet copied. For a"b the hit at 1 appends a, then the
        // backslash and the quote, and sets run to 2; the append after the loop adds b.
        out.append(p + run, i - run);
        out.push_back('\\');
        out.push_back(e);
        run = i + 1;
    }
    out.append(p + run, n - run);
}

std::string OGA_UtilitySDK::UnescapeJson(std::string_view str) { return Unescape(str); }

std::vector<OGA_EventModel> OGA_UtilitySDK::DeserializeList(std::string_view json, const WarningSink& warn,
                                                          ReadSummary* summary) {
    std::vector<OGA_EventModel> result;
    ReadSummary local;
    ReadSummary& sum = summary ? *summary : local;
    // Cleared first, so that each early return and each exception leaves the result marked as not
    // whole.
    sum.whole = false;
    try {
        if (json.empty()) return result;
        std::size_t marker = Find(json, "\"events\":[");
        if (marker == npos) return result;
        std::size_t open = json.find('[', marker);
        // The last bracket of the text is taken as the end of the array, since brackets may also
        // occur inside strings of the events.
        std::size_t close = json.rfind(']');
        if (open == npos || close == npos || open >= close) return result;
        // The writer's frame, and nothing around it but white space.
        const std::string_view trimmed = Inv::Trim(json);
        const std::size_t first = static_cast<std::size_t>(trimmed.data() - json.data());
        // For the 13 characters of {"events":[]} the marker is at 1 and the closing bracket at 11
        // = 0 + 13 - 2. Text before the brace or after the final ]} clears the flag but does not
        // stop the reading.
        bool whole = marker == first + 1 && trimmed.front() == '{' && trimmed.size() >= 2 &&
                     trimmed.substr(trimmed.size() - 2) == "]}" && close == first + trimmed.size() - 2;
        std::string_view inner = Inv::Trim(json.substr(open + 1, close - open - 1));
        if (inner.empty()) {
            sum.whole = whole;
            return result;
        }
        // Objects first, so the result is allocated once: a queue file can hold a great many.
        std::vector<std::string_view> objects;
        SplitObjects(inner, [&objects](std::string_view obj) { objects.push_back(obj); });
        // Between the objects only one comma each, so an object cut short or lost among
        // stray bytes shows.
        std::size_t at = 0;
        for (std::size_t k = 0; k < objects.size() && whole; ++k) {
            const std::size_t begin = static_cast<std::size_t>(objects[k].data() - inner.data());
            std::string_view gap = Inv::Trim(inner.substr(at, begin - at));
            // Nothing may precede the first object, and exactly one comma must stand before each
            // later one. Once a gap fails, the loop stops checking, but the objects are still read
            // below.
            whole = k == 0 ? gap.empty() : gap == ",";
            at = begin + objects[k].size();
        }
        whole = whole && !objects.empty() && Inv::Trim(inner.substr(at)).empty();
        result.reserve(objects.size());
        for (std::string_view obj : objects) {
            std::string problem;
            const std::size_t before = result.size();
            try {
                // The inner try limits an exception to the object that caused it; the outer one
                // returns the events read so far.
                problem = ReadObject(obj, result);
            } catch (const std::exception& e) {
                problem = e.what();
            }
            if (!problem.empty()) Warn(warn, "Skipping malformed event object: " + problem);
            // Catches objects dropped without a message as well as those that were reported.
            if (result.size() == before) whole = false;
        }
        sum.whole = whole;
    } catch (const std::exception& e) {
        Warn(warn, std::string("Failed to deserialize JSON: ") + e.what());
    } catch (...) {
        Warn(warn, "Failed to deserialize JSON: unknown error");
    }
    return result;
}

std::vector<std::string> OGA_UtilitySDK::SplitJsonObjects(std::string_view jsonArrayContent) {
    std::vector<std::string> out;
    // Returns copies, unlike the views DeserializeList works on, so the result may outlive the
    // text passed in.
    SplitObjects(jsonArrayContent, [&out](std::string_view obj) { out.emplace_back(obj); });
    return out;
}

std::ptrdiff_t OGA_UtilitySDK::FindClosingBrace(std::string_view json, std::ptrdiff_t openBraceIndex) {
    if (openBraceIndex < 0 || static_cast<std::size_t>(openBraceIndex) >= json.size()) return -1;
    std::ptrdiff_t depth = 0;
    const char* p = json.data();
    const std::size_t n = json.size();
    // Starts on the opening brace itself, which raises depth to 1; the brace that closes it is the
    // one met at depth 1. For {"a":{}} and index 0 the result is 7, as the brace at 6 is met at
    // depth 2.
    for (std::size_t i = static_cast<std::size_t>(openBraceIndex); i < n; ++i) {
        char c = p[i];
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            i = FindUnescapedQuote(json, i + 1);
            if (i == npos) return -1;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 1) return static_cast<std::ptrdiff_t>(i);
            --depth;
        }
    }
    return -1;
}

std::string OGA_UtilitySDK::ExtractStringValue(std::string_view json, std::string_view key) {
    std::string pattern;
    pattern.reserve(key.size() + 4);
    pattern.push_back('"');
    pattern += key;
    pattern += "\":\"";
    // An absent key gives npos, which StringValueAt turns into an empty string. The search covers
    // the whole text at any depth, and the first match wins.
    return StringValueAt(json, Find(json, pattern), pattern.size());
}

std::string OGA_UtilitySDK::ExtractRawValue(std::string_view json, std::string_view key) {
    std::string pattern;
    pattern.reserve(key.size() + 3);
    pattern.push_back('"');
    pattern += key;
    pattern += "\":";
    // Strings keep their quotes and escapes here, while ExtractStringValue removes both.
    return std::string(RawValueAt(json, Find(json, pattern), pattern.size()));
}

// Expects the text between the braces, without them. Entries are added to what dict already holds;
// it is not cleared first.
void OGA_UtilitySDK::ParseParameters(std::string_view pContent, OGA_Parameters& dict) {
    if (pContent.empty()) return;
    Parameters(pContent, dict);
}

}  // namespace OrvoGameAnalytics
