#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// The small objects that the states of this object's animator switch on and off (through
// ActiveObject behaviours on those states).
class AccessoryObjects : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objects;
    std::vector<engine::Ref<engine::GameObject>> disobjects;

    template <class C>
    static void Describe(C& c) {
        c.Field("objects", &AccessoryObjects::objects);
        c.Field("disobjects", &AccessoryObjects::disobjects);
    }
};

}  // namespace game
