#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class CharacterBehaviorManager;

// Before-script: the camera starts over a chosen spot and the man walks to a place.
class CS0000_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> isoCamera;
    engine::Ref<engine::GameObject> cameraFirstLocation;
    engine::Ref<CharacterBehaviorManager> man;
    int targetNumber = 0;

    template <class C>
    static void Describe(C& c) {
        c.Field("isoCamera", &CS0000_Before::isoCamera);
        c.Field("cameraFirstLocation", &CS0000_Before::cameraFirstLocation);
        c.Field("man", &CS0000_Before::man);
        c.Field("targetNumber", &CS0000_Before::targetNumber);
    }
    void Start() override;
};

}  // namespace game
