#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class ObjectManager;

// Before-script: the prayer rug's stand-in goes to its state 1 and away, and the food is served.
class CS0018_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> sajjadeh_replacement;
    engine::Ref<ObjectManager> food1;
    engine::Ref<ObjectManager> food2;

    template <class C>
    static void Describe(C& c) {
        c.Field("sajjadeh_replacement", &CS0018_Before::sajjadeh_replacement);
        c.Field("food1", &CS0018_Before::food1);
        c.Field("food2", &CS0018_Before::food2);
    }
    void Start() override;
};

}  // namespace game
