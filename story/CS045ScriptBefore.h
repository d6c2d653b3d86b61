#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: the broom and the broken glass are there.
class CS045ScriptBefore : public engine::Component {
public:
    engine::Ref<engine::GameObject> sweeping;
    engine::Ref<engine::GameObject> glassBreaked;

    template <class C>
    static void Describe(C& c) {
        c.Field("sweeping", &CS045ScriptBefore::sweeping);
        c.Field("glassBreaked", &CS045ScriptBefore::glassBreaked);
    }
    void Start() override;
};

}  // namespace game
