#include "engine/sdl/RigPose.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SkeletonAnimation.h"

namespace engine::sdl {

RigPoses::RigPoses(Engine& engine) {
    for (const SkeletonAnimation* rig : engine.FindObjectsOfType<SkeletonAnimation>()) {
        if (!rig->isActiveAndEnabled()) continue;
        for (const SkeletonAnimation::BonePose& b : rig->Pose()) {
            Bone& bone = bones_[b.bone];
            if (b.pose.offset) bone.offset += *b.pose.offset;
            if (b.pose.rotation) bone.rotation += *b.pose.rotation;
            if (b.pose.scale) bone.scale *= *b.pose.scale;
            if (b.pose.alpha) bone.alpha *= *b.pose.alpha;
            if (b.pose.sprite) bone.sprite = *b.pose.sprite;
        }
    }
}

PlacedObject RigPoses::Place(const GameObject& object) const {
    // Below every bone, the plain transform: no arithmetic of its own, so an unposed object
    // lands on exactly the pixels it always did.
    const GameObject* posedAbove = nullptr;
    if (!bones_.empty())
        for (const GameObject* o = &object; o && !posedAbove; o = o->parent())
            if (bones_.count(o)) posedAbove = o;
    if (!posedAbove) {
        PlacedObject plain;
        plain.position = object.transform.position();
        plain.rotation = object.transform.rotation();
        plain.scale = object.transform.lossyScale();
        return plain;
    }
    // The transform's own rule (position = parent's + parent's rotation of parent's scale
    // times the local position), with each bone's local transform posed.
    PlacedObject parent;
    if (const GameObject* p = object.parent()) parent = Place(*p);
    const Transform& t = object.transform;
    glm::vec3 local = t.localPosition;
    glm::quat rotation = t.localRotation;
    glm::vec3 scale = t.localScale;
    PlacedObject out;
    out.alpha = parent.alpha;
    if (auto it = bones_.find(&object); it != bones_.end()) {
        const Bone& b = it->second;
        local += b.offset;
        rotation = rotation * glm::angleAxis(glm::radians(b.rotation), glm::vec3(0, 0, 1));
        scale *= b.scale;
        out.alpha *= b.alpha;
        out.sprite = b.sprite;
    }
    if (!object.parent()) {
        out.position = local;
        out.rotation = rotation;
        out.scale = scale;
    } else {
        out.position = parent.position + parent.rotation * (parent.scale * local);
        out.rotation = parent.rotation * rotation;
        out.scale = parent.scale * scale;
    }
    return out;
}

}  // namespace engine::sdl
