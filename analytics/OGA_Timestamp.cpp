/*
 * Turns moments into fixed-width UTC text and back. Format and the two FromUnix functions end in
 * FormatMs, which does the calendar arithmetic and relies on its callers to keep the count between
 * kMinMs and kMaxMs. Format clamps a moment outside those limits, while the FromUnix functions
 * return nullopt for it. ParseExact goes the other way and checks the shape before it reads a
 * digit.
 */
#include "analytics/OGA_Timestamp.h"

#include <cmath>

namespace OrvoGameAnalytics {

namespace {

// 0001-01-01 00:00:00.000 and 9999-12-31 23:59:59.999 in milliseconds since the epoch.
constexpr std::int64_t kMinMs = -62135596800000LL;
constexpr std::int64_t kMaxMs = 253402300799999LL;

// Fills exactly the given number of places from the right, so 7 in three digits gives 007. The
// value must not be negative, since its remainders would fall below '0'.
void Put(char* p, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

std::string FormatMs(std::int64_t ms) {
    // Rounds down before 1970 too, which keeps inDay from 0 to 86399999: ms = -1 gives day -1 and
    // inDay 86399999, or 23:59:59.999.
    std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    std::int64_t inDay = ms - days * 86400000;
    // Civil date from days since the epoch (proleptic Gregorian).
    std::int64_t z = days + 719468;
    // Years run from 1 March here, so a leap day comes last. Day 0 gives z 719468, era 4, doe
    // 135080, yoe 369, doy 306 and mp 10, hence 1 January; January and February belong to the next
    // civil year, so 1969 becomes 1970.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = yoe + era * 400;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;

    char text[] = "0000-00-00 00:00:00.000";
    Put(text, static_cast<int>(y), 4);
    Put(text + 5, static_cast<int>(m), 2);
    Put(text + 8, static_cast<int>(d), 2);
    Put(text + 11, static_cast<int>(inDay / 3600000), 2);
    Put(text + 14, static_cast<int>(inDay / 60000 % 60), 2);
    Put(text + 17, static_cast<int>(inDay / 1000 % 60), 2);
    Put(text + 20, static_cast<int>(inDay % 1000), 3);
    return std::string(text, sizeof text - 1);
}

}  // namespace

std::string OGA_Timestamp::Format(std::chrono::system_clock::time_point utc) {
    auto ms = std::chrono::floor<std::chrono::milliseconds>(utc.time_since_epoch()).count();
    if (ms < kMinMs) ms = kMinMs;
    if (ms > kMaxMs) ms = kMaxMs;
    return FormatMs(ms);
}

std::optional<std::string> OGA_Timestamp::FromUnixMilliseconds(std::int64_t ms) {
    if (ms < kMinMs || ms > kMaxMs) return std::nullopt;
    return FormatMs(ms);
}

std::optional<std::string> OGA_Timestamp::FromUnixNumber(double n) {
    if (!std::isfinite(n)) return std::nullopt;
    double seconds = 0, millis = 0;
    // Negative numbers fall through to the last branch and count as seconds. 1700000000123456
    // splits into 1700000000 seconds and 123 ms.
    if (n > 9999999999999.0) {  // microseconds
        seconds = std::trunc(n / 1000000.0);
        millis = std::fmod(n, 1000000.0) / 1000.0;
    } else if (n > 9999999999.0) {  // milliseconds
        seconds = std::trunc(n / 1000.0);
        millis = std::fmod(n, 1000.0);
    } else {
        seconds = std::trunc(n);
        millis = (n - seconds) * 1000.0;
    }
    millis = std::trunc(millis);
    // Checked in double first, so no conversion below can overflow.
    if (seconds < -62135596800.0 - 1 || seconds > 253402300799.0 + 1) return std::nullopt;
    // Both parts carry the sign of n, so -1.5 becomes -1000 - 500 = -1500.
    return FromUnixMilliseconds(static_cast<std::int64_t>(seconds) * 1000 + static_cast<std::int64_t>(millis));
}

std::optional<std::chrono::system_clock::time_point> OGA_Timestamp::ParseExact(std::string_view text) {
    static constexpr std::string_view kShape = "dddd-dd-dd dd:dd:dd.ddd";
    if (text.size() != kShape.size()) return std::nullopt;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return std::nullopt;
    }
    auto number = [&text](std::size_t at, std::size_t digits) {
        int v = 0;
        for (std::size_t i = 0; i < digits; ++i) v = v * 10 + (text[at + i] - '0');
        return v;
    };
    using namespace std::chrono;
    const year_month_day date{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                              day{static_cast<unsigned>(number(8, 2))}};
    const int h = number(11, 2), m = number(14, 2), s = number(17, 2), ms = number(20, 3);
    // chrono counts year 0 as valid, hence the separate test; ok() rejects dates such as 30
    // February.
    if (!date.ok() || static_cast<int>(date.year()) < 1 || h > 23 || m > 59 || s > 59) return std::nullopt;
    return sys_days{date} + hours{h} + minutes{m} + seconds{s} + milliseconds{ms};
}

}  // namespace OrvoGameAnalytics
