#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class ObjectManager;

// Before-script: each prayer rug goes to its state 3, and the stand-in of its state 2 is hidden.
class CS052_Before : public engine::Component {
public:
    std::vector<engine::Ref<ObjectManager>> Sajjadeh;

    template <class C>
    static void Describe(C& c) {
        c.Field("Sajjadeh", &CS052_Before::Sajjadeh);
    }
    void Start() override;
};

}  // namespace game
