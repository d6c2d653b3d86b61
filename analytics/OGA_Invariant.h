#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoGameAnalytics {

// Numbers and white space the way the invariant culture writes and reads them, whatever the
// process locale: "." as decimal point, no group separators, and the shortest text that reads
// back the same value. The readers accept what the queue reader needs: integers, floats and
// the looser form allowed for numeric timestamps.
class OGA_Invariant {
public:
    static void AppendInteger(std::string& out, std::int64_t v);
    static void AppendInteger(std::string& out, std::uint64_t v);
    // Shortest round-trip text; an exponent when that is shorter (1e+20).
    static void AppendFloat(std::string& out, float v);
    static void AppendDouble(std::string& out, double v);
    // Shortest round-trip text without an exponent, so a whole amount reads 900 or
    // 10000000000, never 1e+10 (event names carry it).
    static std::string FixedText(float v);

    // An optional sign and digits, with ASCII white space around; nullopt on anything else or
    // on overflow.
    static std::optional<std::int64_t> ParseInt64(std::string_view text);

    enum class NumberStyle {
        Float,  // white space, leading sign, decimal point, exponent, NaN and Infinity
        Any,    // Float, plus a trailing sign, parentheses for negatives and the currency sign
    };
    // Too large a magnitude reads as an infinity and too small as zero.
    static std::optional<double> ParseDouble(std::string_view text, NumberStyle style);

    // Unicode white space (as the platform's char.IsWhiteSpace) in UTF-8 text: the length in
    // bytes of the white-space character that starts at `i` (or ends at `end`), 0 when none.
    static std::size_t WhiteSpaceAt(std::string_view text, std::size_t i);
    static std::size_t WhiteSpaceEndingAt(std::string_view text, std::size_t end);
    static std::string_view Trim(std::string_view text);

    // To the nearest whole number, a half to the even neighbour (12.5 -> 12, 13.5 -> 14),
    // whatever the floating-point rounding mode.
    static double RoundHalfEven(double v);
};

}  // namespace OrvoGameAnalytics
