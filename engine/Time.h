#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

// Game time of the engine. Times are kept in double so long bot runs do not drift; the
// per-frame deltas are float, as game code uses them.
struct Time {
    double time = 0;                  // game time (scaled) since start
    double realtimeSinceStartup = 0;  // unscaled
    float deltaTime = 0;              // of this frame, scaled; fixedDeltaTime inside FixedUpdate
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    // One frame never advances game time by more than this, so a stall does not make
    // hundreds of fixed steps.
    float maximumDeltaTime = 1.0f / 3.0f;
    std::int64_t frameCount = 0;
    double fixedTime = 0;
    bool inFixedStep = false;
};

// Wall clocks: UTC for analytics, local for the lives timer. Tests and bots set the moment;
// otherwise it follows the system clock.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    TimePoint UtcNow() const;
    TimePoint LocalNow() const { return UtcNow() + LocalOffset(); }
    std::chrono::seconds LocalOffset() const;

    // Fixes the clock at `utc`; it then moves only with Advance (or with game frames when
    // followFrames is on).
    void Set(TimePoint utc) { fixed_ = utc; }
    void Advance(std::chrono::system_clock::duration d) {
        if (fixed_) *fixed_ += d;
    }
    void SetLocalOffset(std::chrono::seconds offset) { offset_ = offset; }
    void UseSystemClock() { fixed_.reset(); }
    bool IsFixed() const { return fixed_.has_value(); }

private:
    std::optional<TimePoint> fixed_;
    std::optional<std::chrono::seconds> offset_;
};

}  // namespace engine
