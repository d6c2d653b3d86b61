#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// A 2D object that turns until its up direction points at the target's position (taken on
// its first frame), and only then glides there.
class Fly : public engine::Component {
public:
    float speed = 1.5f;
    float rotateSpeed = 5;
    engine::Ref<engine::GameObject> target;

    template <class C>
    static void Describe(C& c) {
        c.Field("speed", &Fly::speed);
        c.Field("rotateSpeed", &Fly::rotateSpeed);
        c.Field("target", &Fly::target);
    }

    void Start() override;
    void Update() override;

private:
    glm::vec3 destination_{0.0f};
    bool hasDestination_ = false;
};

}  // namespace game
