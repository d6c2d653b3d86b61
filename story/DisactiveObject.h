#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// Hides its object when an animation event or a control calls Disactive.
class DisactiveObject : public engine::Component {
public:
    void Disactive() { gameObject().SetActive(false); }

    template <class C>
    static void Describe(C& c) {
        c.Call("Disactive", &DisactiveObject::Disactive);
    }
};

}  // namespace game
