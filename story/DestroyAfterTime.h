#pragma once

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Routine.h"

namespace game {

// On its first frame: waits `time` seconds of game time, then destroys its object.
class DestroyAfterTime : public engine::Component {
public:
    float time = 1;

    template <class C>
    static void Describe(C& c) {
        c.Field("time", &DestroyAfterTime::time);
    }
    void Start() override { StartRoutine(Wait(time)); }

private:
    engine::Routine Wait(float seconds) {
        co_await engine::WaitForSeconds(seconds);
        engine().Destroy(gameObject());
    }
};

}  // namespace game
