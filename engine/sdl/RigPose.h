#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <unordered_map>

#include "engine/AnimatorController.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::sdl {

// Where an object stands once the cutout rigs over it are posed.
struct PlacedObject {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    float alpha = 1.0f;  // the alphas of its bone and the bones above it
    std::string sprite;  // its own bone's sprite key; empty: none
};

// The poses of every playing SkeletonAnimation of an engine at one moment, by bone. A bone's
// pose changes its local transform (offset added to its position in its parent's space,
// rotation turned about z, scale multiplied), so its descendants follow it as they follow
// their parent; alpha multiplies the bone and everything under it. Two rigs keying one bone
// add their offsets and rotations and multiply scale and alpha; the later rig's sprite wins.
class RigPoses {
public:
    explicit RigPoses(Engine& engine);

    bool empty() const { return bones_.empty(); }
    // The object's world placement with every bone pose above it applied (its plain transform
    // when there is none).
    PlacedObject Place(const GameObject& object) const;

private:
    struct Bone {
        glm::vec3 offset{0.0f};
        float rotation = 0.0f;
        glm::vec3 scale{1.0f};
        float alpha = 1.0f;
        std::string sprite;
    };
    std::unordered_map<const GameObject*, Bone> bones_;
};

}  // namespace engine::sdl
