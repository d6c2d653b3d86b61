#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// Before-script: shows or hides the man's blob shadow.
class CS0003_Before : public engine::Component {
public:
    engine::Ref<engine::GameObject> mainBlobShadowForMan;
    bool value = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("mainBlobShadowForMan", &CS0003_Before::mainBlobShadowForMan);
        c.Field("value", &CS0003_Before::value);
    }
    void Start() override;
};

}  // namespace game
