#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
struct AudioClip;
}  // namespace engine

namespace game {

// A label that counts up from 0 to `num`, one step every `time` seconds, with a ticking
// sound (its object's audio source), an end sound, and a chain to the next counter. The
// label is the text label on its own object.
class NumberCounter : public engine::Component {
public:
    float time = 0.05f;
    int num = 0;
    engine::Ref<engine::GameObject> NextCounter;
    std::shared_ptr<const engine::AudioClip> CounterEnd;
    int number = 0;

    void OnEnable() override;
    void StopCounter();

    template <class C>
    static void Describe(C& c) {
        c.Field("time", &NumberCounter::time);
        c.Field("num", &NumberCounter::num);
        c.Field("NextCounter", &NumberCounter::NextCounter);
        c.Field("CounterEnd", &NumberCounter::CounterEnd);
        c.Call("StopCounter", &NumberCounter::StopCounter);
    }

private:
    engine::Routine Count();
    void Show(int value);
    engine::RoutineHandle counting_;
};

}  // namespace game
