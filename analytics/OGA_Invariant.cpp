/*
 * Reads and writes numbers without consulting the process locale, through std::to_chars and
 * std::from_chars. Parsing goes in layers: the public readers trim ASCII white space and take off
 * the sign (in the Any style also parentheses and currency signs), and ParseUnsignedDecimal then
 * checks the whole remaining text as it converts it. Text that does not fit the form comes back as
 * nullopt. Trim builds on the Unicode white-space functions, whereas number parsing knows ASCII
 * white space only.
 */
#include "analytics/OGA_Invariant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace OrvoGameAnalytics {

namespace {

// The invariant culture's currency sign.
constexpr std::string_view kCurrency = "\xC2\xA4";

bool IsAsciiWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimAscii(std::string_view s) {
    while (!s.empty() && IsAsciiWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsAsciiWhite(s.back())) s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only; other bytes must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, an optional point and an optional exponent, nothing else; then the value.
std::optional<double> ParseUnsignedDecimal(std::string_view s, bool negative) {
    // Only the full words count: "inf" has no digits and is refused below, although from_chars
    // would take it. The sign is ignored for NaN.
    if (EqualsNoCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
    if (EqualsNoCase(s, "Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    std::size_t i = 0, n = s.size();
    std::size_t intDigits = 0, leadingZeros = 0, fracDigits = 0;
    bool seenNonZero = false;
    while (i < n && IsDigit(s[i])) {
        if (s[i] != '0') seenNonZero = true;
        if (!seenNonZero) ++leadingZeros;
        ++intDigits;
        ++i;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsDigit(s[i])) {
            ++fracDigits;
            ++i;
        }
    }
    // Refuses "." and "e5", while "5." and ".5" pass with digits on one side.
    if (intDigits + fracDigits == 0) return std::nullopt;
    long long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        if (j >= n || !IsDigit(s[j])) return std::nullopt;
        while (j < n && IsDigit(s[j])) {
            // Stops adding digits once the value reaches 100000, so a very long exponent cannot
            // overflow; 1e9999999999 is held as 999999, still far past the double's range.
            if (exponent < 100000) exponent = exponent * 10 + (s[j] - '0');
            ++j;
        }
        if (expNegative) exponent = -exponent;
        i = j;
    }
    if (i != n) return std::nullopt;
    double value = 0;
    auto r = std::from_chars(s.data(), s.data() + n, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Past the double's range: the magnitude decides between an infinity and zero.
        long long magnitude = static_cast<long long>(intDigits - leadingZeros) + exponent;
        // "1e400" has magnitude 1 + 400 = 401 and becomes infinity; "1e-400" has 1 - 400 = -399
        // and becomes zero.
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc() || r.ptr != s.data() + n) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

void OGA_Invariant::AppendInteger(std::string& out, std::int64_t v) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void OGA_Invariant::AppendInteger(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void OGA_Invariant::AppendFloat(std::string& out, float v) {
    char buf[64];
    // The value must stay a float here: widened to double, 0.1f would be written as
    // 0.10000000149011612.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void OGA_Invariant::AppendDouble(std::string& out, double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

std::string OGA_Invariant::FixedText(float v) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<std::int64_t> OGA_Invariant::ParseInt64(std::string_view text) {
    std::string_view s = TrimAscii(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : s) {
        if (!IsDigit(c)) return std::nullopt;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tested before multiplying, so the product cannot wrap. With 1844674407370955161 held, a
        // next digit of 5 just fits the unsigned maximum and a 6 is refused.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > kMaxPositive + 1) return std::nullopt;
        // The minimum's magnitude is one above the largest positive value, so it cannot be cast
        // first and negated afterwards.
        if (magnitude == kMaxPositive + 1) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::optional<double> OGA_Invariant::ParseDouble(std::string_view text, NumberStyle style) {
    std::string_view s = TrimAscii(text);
    bool negative = false;
    if (style == NumberStyle::Any) {
        // Takes at most one currency sign per call, looking at the front before the back.
        auto stripCurrency = [&s] {
            if (s.starts_with(kCurrency)) s = TrimAscii(s.substr(kCurrency.size()));
            else if (s.ends_with(kCurrency)) s = TrimAscii(s.substr(0, s.size() - kCurrency.size()));
        };
        bool parens = s.size() >= 2 && s.front() == '(' && s.back() == ')';
        if (parens) s = TrimAscii(s.substr(1, s.size() - 2));
        stripCurrency();
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            // Parentheses already mean negative, so "(5)" reads as -5 and "(-5)" is refused.
            if (parens) return std::nullopt;
            negative = s.front() == '-';
            s = TrimAscii(s.substr(1));
        } else if (!s.empty() && (s.back() == '+' || s.back() == '-')) {
            if (parens) return std::nullopt;
            negative = s.back() == '-';
            s = TrimAscii(s.substr(0, s.size() - 1));
        }
        // The second call catches a currency sign that stood behind a leading sign or before a
        // trailing one.
        stripCurrency();
        negative = negative || parens;
    } else if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        // No trimming follows the sign in this style, so "- 5" fails here but reads as -5 in the
        // Any style.
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    return ParseUnsignedDecimal(s, negative);
}

// Recognises a character by its lead byte, so an index in the middle of a UTF-8 character yields
// 0.
std::size_t OGA_Invariant::WhiteSpaceAt(std::string_view t, std::size_t i) {
    if (i >= t.size()) return 0;
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return IsAsciiWhite(static_cast<char>(c)) ? 1 : 0;
    if (c == 0xC2 && i + 1 < t.size()) return (b(i + 1) == 0x85 || b(i + 1) == 0xA0) ? 2 : 0;
    // The remaining candidates are three bytes long, so a shorter rest cannot match and must not
    // be read.
    if (i + 2 >= t.size()) return 0;
    unsigned char c1 = b(i + 1), c2 = b(i + 2);
    if (c == 0xE1) return (c1 == 0x9A && c2 == 0x80) ? 3 : 0;
    if (c == 0xE2 && c1 == 0x80) return (c2 <= 0x8A && c2 >= 0x80) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF ? 3 : 0;
    if (c == 0xE2 && c1 == 0x81) return c2 == 0x9F ? 3 : 0;
    if (c == 0xE3) return (c1 == 0x80 && c2 == 0x80) ? 3 : 0;
    return 0;
}

// Tries starts one, two and three bytes back and demands exactly that length, so the character
// found ends right at the exclusive bound.
std::size_t OGA_Invariant::WhiteSpaceEndingAt(std::string_view t, std::size_t end) {
    if (end == 0 || end > t.size()) return 0;
    if (WhiteSpaceAt(t, end - 1) == 1) return 1;
    if (end >= 2 && WhiteSpaceAt(t, end - 2) == 2) return 2;
    if (end >= 3 && WhiteSpaceAt(t, end - 3) == 3) return 3;
    return 0;
}

std::string_view OGA_Invariant::Trim(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (std::size_t n = WhiteSpaceAt(text, begin)) begin += n;
    while (end > begin) {
        std::size_t n = WhiteSpaceEndingAt(text, end);
        if (n == 0 || end - n < begin) break;
        end -= n;
    }
    // The result is a view into the caller's text, empty when everything was white space.
    return text.substr(begin, end - begin);
}

double OGA_Invariant::RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    const double down = std::floor(v);
    // The distance from the lower neighbour, which also works below zero: -2.5 has floor -3 and
    // rest 0.5, and as -3 is odd the result is -2.
    const double rest = v - down;
    if (rest < 0.5) return down;
    if (rest > 0.5) return down + 1;
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace OrvoGameAnalytics
