#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// Shows or hides its object when an animation event or a control calls Active.
class ObjectActive : public engine::Component {
public:
    void Active(bool active) { gameObject().SetActive(active); }

    template <class C>
    static void Describe(C& c) {
        c.Call("Active", &ObjectActive::Active);
    }
};

}  // namespace game
