#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Shown by the timeline: the man is put at a new spot, facing its way.
class CS024ScriptBetween : public engine::Component {
public:
    engine::Ref<engine::GameObject> man;
    engine::Ref<engine::GameObject> newManPosition;

    template <class C>
    static void Describe(C& c) {
        c.Field("man", &CS024ScriptBetween::man);
        c.Field("newManPosition", &CS024ScriptBetween::newManPosition);
    }
    void Start() override;
};

}  // namespace game
