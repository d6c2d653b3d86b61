#pragma once

#include "engine/StateBehaviour.h"

namespace game {

// Placed on a state of an animation controller: entering the state shows or hides one of
// the accessory objects of the animated object (its AccessoryObjects), or hides them all.
class ActiveObject : public engine::StateBehaviour {
public:
    int objectNumber = 0;
    bool enableObject = true;
    bool disableAll = false;
    int disableObjectNumber = -1;

    template <class C>
    static void Describe(C& c) {
        c.Field("objectNumber", &ActiveObject::objectNumber);
        c.Field("enableObject", &ActiveObject::enableObject);
        c.Field("disableAll", &ActiveObject::disableAll);
        c.Field("disableObjectNumber", &ActiveObject::disableObjectNumber);
    }

    void OnStateEnter(engine::Animator& animator) override;
};

}  // namespace game
