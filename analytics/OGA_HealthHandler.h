#pragma once

#include <limits>

#include "engine/Component.h"

namespace OrvoGameAnalytics {

// Measures the frame rate every frame and, every sendHealthInterval seconds of real time,
// sends a "health" event with the average and the lowest frame rate since the last report and
// the battery's state. It sits on the manager's object; the manager pauses it while the app is
// paused and when a session ends, and resumes it when a session starts.
class OGA_HealthHandler : public engine::Component {
public:
    static constexpr float kNoneSeen = std::numeric_limits<float>::max();

    float sendHealthInterval = 60;  // seconds of real time
    int frameCount = 0;
    float timeAccumulator = 0;  // seconds of real time since the last report
    bool isPaused = false;
    // The lowest frame rate of one frame since the last report; kNoneSeen while none was.
    float minFpsInInterval = kNoneSeen;

    template <class C>
    static void Describe(C& c) {
        c.Field("sendHealthInterval", &OGA_HealthHandler::sendHealthInterval);
    }

    void Update() override;

    // Sent only with at least 5 frames over some time; the counters are reset either way.
    void SendHealthReport();
    // A report unless paused, then paused.
    void ForceSendHealthReport();
    void PauseHealth() { isPaused = true; }
    void ResumeHealth() { isPaused = false; }
    void ResetCounters();
};

}  // namespace OrvoGameAnalytics
