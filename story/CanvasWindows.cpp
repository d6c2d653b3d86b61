/*
 * Polls the canvas's animator every frame and applies the first entry whose state matches, once
 * per entry into that state.
 */
#include "story/CanvasWindows.h"

#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace game {

void CanvasWindows::Update() {
    auto* animator = animator_.Of(gameObject());
    if (!animator) return;
    const std::string& now = animator->currentStateName();
    const double t = animator->stateTime();
    // A state played again from its start counts as entered again.
    if (now == last_ && t >= lastTime_) {
        lastTime_ = t;
        return;
    }
    // Remembered before the search, so a state without an entry is not searched for again each
    // frame.
    last_ = now;
    lastTime_ = t;
    for (const Entry& entry : states) {
        if (entry.state != now) continue;
        // Hiding goes first, so an object in both lists ends up shown; playing goes last, because
        // it skips animators that are not yet active.
        for (const auto& h : entry.hide)
            if (engine::GameObject* o = h.get()) o->SetActive(false);
        for (const auto& s : entry.show)
            if (engine::GameObject* o = s.get()) o->SetActive(true);
        for (const Play& p : entry.play)
            if (engine::Animator* a = p.animator.get(); a && a->isActiveAndEnabled()) a->Play(p.state);
        return;
    }
}

}  // namespace game
