#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Each time it is enabled: waits `time` seconds of game time, then deactivates its object.
class DeactiveAfterTime : public engine::Component {
public:
    float time = 1;

    template <class C>
    static void Describe(C& c) {
        c.Field("time", &DeactiveAfterTime::time);
    }
    void OnEnable() override { StartRoutine(Wait(time)); }

private:
    engine::Routine Wait(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        gameObject().SetActive(false);
    }
};

}  // namespace game
