/*
 * Drives the camera's orthographic size from the animator's sampled scale, between saving the size
 * when the animator comes on and restoring it when it goes off.
 */
#include "story/CameraAnimatorZoom.h"

#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"

namespace game {

void CameraAnimatorZoom::Update() {
    auto* cam = GetComponent<engine::Camera>();
    auto* a = GetComponent<engine::Animator>();
    if (!cam) return;
    const bool on = a && a->isActiveAndEnabled();
    if (on && !driving_) {
        driving_ = true;
        baseSize_ = cam->orthographicSize;
    } else if (!on && driving_) {
        driving_ = false;
        cam->orthographicSize = baseSize_;
        return;
    }
    if (!on) return;
    const engine::AnimationPose pose = a->Sample();
    // Multiplies the saved size, not the current one, so frames don't compound: 5 at scale 0.8
    // stays 4.
    if (pose.scale && pose.scale->x > 0) cam->orthographicSize = baseSize_ * pose.scale->x;
}

}  // namespace game
