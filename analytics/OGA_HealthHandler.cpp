/*
 * Counts frames and real time in Update until the interval is reached, then sends whole-number
 * rates and clears the counters, so that each report covers its own span. A plain pause stops the
 * counting but keeps the partial totals, which go on after a resume.
 */
#include "analytics/OGA_HealthHandler.h"

#include <algorithm>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_Invariant.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

void OGA_HealthHandler::Update() {
    if (isPaused) return;
    const engine::Time& t = engine().time;
    ++frameCount;
    timeAccumulator += t.unscaledDeltaTime;
    // The lowest rate is taken from game time, so a slowed game reads as a slow one.
    if (t.deltaTime > 0) minFpsInInterval = std::min(minFpsInInterval, 1.0f / t.deltaTime);
    if (timeAccumulator >= sendHealthInterval) SendHealthReport();
}

void OGA_HealthHandler::SendHealthReport() {
    if (timeAccumulator > 0 && frameCount > 4) {
        using Inv = OGA_Invariant;
        // For example, 1770 frames in 60 seconds give 29.5, which rounds to the even 30.
        const float average = static_cast<float>(
            Inv::RoundHalfEven(static_cast<double>(static_cast<float>(frameCount) / timeAccumulator)));
        // With no frame of positive game time, the average stands in. The cap is needed because
        // the two rates come from different clocks.
        const float minimum =
            minFpsInInterval == kNoneSeen
                ? average
                : std::min(static_cast<float>(Inv::RoundHalfEven(static_cast<double>(minFpsInInterval))),
                           average);
        minFpsInInterval = minimum;
        engine::Engine& e = engine();
        const float level = e.device.BatteryLevel();
        // A negative level is reported as -1; otherwise the fraction becomes a percentage, 0.456
        // giving 46.
        const int battery =
            level < 0 ? -1 : static_cast<int>(Inv::RoundHalfEven(static_cast<double>(level) * 100.0));
        const int interval = static_cast<int>(Inv::RoundHalfEven(static_cast<double>(timeAccumulator)));
        OGA_Analytics::HealthEvent(e, average, minimum, battery,
                                   engine::DeviceInfo::ToString(e.device.Battery()), interval);
    }
    // Outside the condition, so a span with too few frames is dropped, not carried over.
    ResetCounters();
}

void OGA_HealthHandler::ForceSendHealthReport() {
    if (isPaused) return;
    SendHealthReport();
    PauseHealth();
}

void OGA_HealthHandler::ResetCounters() {
    frameCount = 0;
    timeAccumulator = 0;
    minFpsInInterval = kNoneSeen;
}

}  // namespace OrvoGameAnalytics
