/*
 * Turns an object towards a position stored once in Start, and moves it only in frames where it
 * faces that position to within one degree. Without a target Update does nothing.
 */
#include "story/Fly.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void Fly::Start() {
    if (engine::GameObject* t = target.get()) {
        destination_ = t->transform.position();
        hasDestination_ = true;
    }
}

void Fly::Update() {
    if (!hasDestination_) return;
    engine::Transform& tr = transform();
    glm::vec3 d = destination_ - tr.position();
    float degrees = glm::degrees(std::atan2(d.x, d.y));
    // The angle runs clockwise from up, hence the axis pointing along negative z: an offset of (1,
    // 0) gives 90 degrees and turns up to the right.
    glm::quat wanted = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, -1));
    float dt = engine().time.deltaTime;
    glm::quat now = glm::slerp(tr.rotation(), wanted, std::clamp(dt * rotateSpeed, 0.0f, 1.0f));
    tr.SetRotation(now);
    // The angle between two rotations, from their dot product.
    float dot = std::min(1.0f, std::abs(glm::dot(glm::normalize(now), glm::normalize(wanted))));
    // The dot product is the cosine of half the angle: 0.7071 gives 45, doubled to 90 degrees. The
    // absolute value treats q and -q as the same rotation, and the cap at 1 keeps rounding out of
    // acos.
    float angle = glm::degrees(2.0f * std::acos(dot));
    if (angle < 1.0f) {
        // Covers a share of the remaining distance, so the glide slows near the end: speed 1.5 and
        // a 0.02 s frame give 3 percent.
        float k = std::clamp(dt * speed, 0.0f, 1.0f);
        tr.SetPosition(tr.position() + (destination_ - tr.position()) * k);
    }
}

}  // namespace game
