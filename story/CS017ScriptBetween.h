#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Shown by the timeline: puts the man where this object stands, facing its way.
class CS017ScriptBetween : public engine::Component {
public:
    engine::Ref<engine::GameObject> man;

    template <class C>
    static void Describe(C& c) {
        c.Field("man", &CS017ScriptBetween::man);
    }
    void Start() override;
};

}  // namespace game
