#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
}

namespace game {

// After-script of the first cutscene: the full curtain comes in over the house, from
// transparent to opaque, and the first level loads 2 s later.
class CS0000_After : public engine::Component {
public:
    engine::Ref<engine::Animator> curtainFull;
    engine::Color newColor = engine::Color::white();

    template <class C>
    static void Describe(C& c) {
        c.Field("curtainFull", &CS0000_After::curtainFull);
        c.Field("newColor", &CS0000_After::newColor);
    }
    void Start() override;
    engine::Routine CloseAndPlay();

private:
    void Tint();
};

}  // namespace game
