#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoGameAnalytics {

// Event times: UTC, "yyyy-MM-dd HH:mm:ss.fff" (milliseconds truncated), within the years 1 to
// 9999 that the server and the queue file expect.
class OGA_Timestamp {
public:
    static std::string Format(std::chrono::system_clock::time_point utc);
    // Milliseconds since the Unix epoch; nullopt outside the years 1 to 9999.
    static std::optional<std::string> FromUnixMilliseconds(std::int64_t ms);
    // A numeric timestamp of the queue file, in seconds, milliseconds or microseconds by its
    // size; nullopt when it is no finite time within range.
    static std::optional<std::string> FromUnixNumber(double n);
    // The moment a text of exactly the form "yyyy-MM-dd HH:mm:ss.fff" names, taken as UTC;
    // nullopt for any other text, or a date that does not exist.
    static std::optional<std::chrono::system_clock::time_point> ParseExact(std::string_view text);
};

}  // namespace OrvoGameAnalytics
