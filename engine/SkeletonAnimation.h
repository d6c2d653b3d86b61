#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;
struct SkeletonData;  // one skeleton file: its named animations
struct SkeletonClip;

// Plays named animations of a cutout rig: the bones are the descendants of its object, each
// animation keys their offset, rotation, scale, alpha and sprite over time.
//
// Time is game time scaled by timeScale, counted from the frame after SetAnimation (as an
// Animator counts). Nothing is stepped per frame: the time is read off the engine's clock, so
// a rig costs nothing in the frame loop and its pose does not depend on the frame rate. A
// change of timeScale therefore re-times the whole play so far: set it before SetAnimation.
//
// Deactivating the object stops the animation; activating it again plays animationName from
// its start, if it names one. SetAnimation sets animationName (and loop), so what code played
// last is what plays when the object is shown again, also when asked for while it was hidden.
class SkeletonAnimation : public Component {
public:
    std::shared_ptr<const SkeletonData> skeleton;  // authored: "skeleton": name of content/skeletons/NAME.json
    std::string animationName;  // authored: played from its start whenever the object is enabled; empty: none
    bool loop = false;          // authored; SetAnimation(name) keeps it
    float timeScale = 1;

    template <class C>
    static void Describe(C& c) {
        c.Field("skeleton", &SkeletonAnimation::skeleton);
        c.Field("animationName", &SkeletonAnimation::animationName);
        c.Field("loop", &SkeletonAnimation::loop);
        c.Field("timeScale", &SkeletonAnimation::timeScale);
        c.template Call<std::string>("SetAnimation",
                                     [](SkeletonAnimation& a, std::string n) { a.SetAnimation(n); });
    }

    // Track 0 is the only track; another track number is logged and ignored.
    void SetAnimation(int track, std::string_view name, bool loop);
    // Plays `name` from its start with the current `loop` setting. Unknown names are logged and change nothing.
    void SetAnimation(std::string_view name);
    bool HasAnimation(std::string_view name) const;
    // Seconds of the named animation in the skeleton data; 0 for an unknown name.
    float Duration(std::string_view name) const;
    const std::string& currentAnimation() const;  // empty when none plays
    double currentTime() const;                   // seconds into it (wrapping when looping)
    bool IsComplete() const;                      // a non-looping animation has reached its end

    // For the renderer: each bone the current animation keys, with its pose now. Bones are
    // found by path under this object once per animation and skeleton; a missing one is
    // logged once and left out.
    struct BonePose {
        const GameObject* bone = nullptr;
        AnimationPose pose;
    };
    std::vector<BonePose> Pose() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Play(int clip);
    void Stop();
    const SkeletonClip* Clip() const;
    double Elapsed() const;

    int clip_ = -1;  // index into the skeleton's animations; -1: none plays
    std::shared_ptr<const SkeletonData> playing_;  // the skeleton clip_ is of
    bool playLoop_ = false;
    double startClock_ = 0;  // the engine's game time when the animation started

    // The bones of one animation, found under the object on first use. A copy (an object
    // made from a template) finds its own.
    struct Bones {
        Bones() = default;
        Bones(const Bones&) {}
        Bones& operator=(const Bones&) = delete;
        const SkeletonClip* clip = nullptr;
        std::vector<Ref<GameObject>> refs;
        std::vector<bool> found;
        std::set<std::string> missingTold;  // "animation\nbone", logged once each
    };
    mutable Bones bones_;
};

}  // namespace engine
