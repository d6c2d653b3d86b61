#pragma once

#include <string>

#include "engine/Animator.h"
#include "engine/Component.h"

namespace game {

// Plays a state on its own animator when enabled; with EnableUpdate, asks for it again every
// frame (so the state holds whatever else asks).
class PlayAnimation : public engine::Component {
public:
    std::string AnimationName;
    bool EnableUpdate = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("AnimationName", &PlayAnimation::AnimationName);
        c.Field("EnableUpdate", &PlayAnimation::EnableUpdate);
    }
    void OnEnable() override { PlayIt(); }
    void Update() override {
        if (EnableUpdate) PlayIt();
    }

private:
    void PlayIt() {
        if (auto* a = GetComponent<engine::Animator>()) a->Play(AnimationName);
    }
};

}  // namespace game
