/*
 * Answers from the moment and offset that were set, and falls back to the system's clock and time
 * zone for either one missing.
 */
#include "engine/Time.h"

#include <ctime>

namespace engine {

Clock::TimePoint Clock::UtcNow() const {
    if (fixed_) return *fixed_;
    return std::chrono::system_clock::now();
}

std::chrono::seconds Clock::LocalOffset() const {
    if (offset_) return *offset_;
    std::time_t now = std::chrono::system_clock::to_time_t(UtcNow());
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}

}  // namespace engine
