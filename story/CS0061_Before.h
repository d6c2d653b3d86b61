#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: the food is on the table.
class CS0061_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> food;

    template <class C>
    static void Describe(C& c) {
        c.Field("food", &CS0061_Before::food);
    }
    void Start() override;
};

}  // namespace game
