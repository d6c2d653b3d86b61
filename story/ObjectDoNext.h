#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "story/ObjectManager.h"

namespace game {

// On its first frame: sends each listed renovatable object to its next state.
class ObjectDoNext : public engine::Component {
public:
    std::vector<engine::Ref<ObjectManager>> objects;

    template <class C>
    static void Describe(C& c) {
        c.Field("objects", &ObjectDoNext::objects);
    }
    void Start() override {
        for (auto& o : objects)
            if (o) o->NextState();
    }
};

}  // namespace game
