#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace game {

// On its first frame: activates every object in the list.
class ObjectSetActive : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objects;

    template <class C>
    static void Describe(C& c) {
        c.Field("objects", &ObjectSetActive::objects);
    }
    void Start() override {
        for (auto& o : objects)
            if (o) o->SetActive(true);
    }
};

}  // namespace game
