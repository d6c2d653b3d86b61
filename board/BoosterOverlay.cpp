/*
 * Compares the board's armed kind in each Update with armed_, the kind seen last time. A change
 * moves the pulse to the new kind's button and sets its description; a drop to 0 plays the use
 * sound.
 */
#include "board/BoosterOverlay.h"

#include "board/BoosterBar.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Text.h"
#include "shell/Settings.h"

namespace game {

// From 0, a kind already armed counts as a change in the first Update.
void BoosterOverlay::OnEnable() { armed_ = 0; }

void BoosterOverlay::OnDisable() {
    // Hidden by whoever: no button pulses on.
    ShowArmed(0);
}

void BoosterOverlay::ShowArmed(int kind) {
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (engine::Animator* a = buttons[i].get(); a && a->isActiveAndEnabled())
            a->Play(static_cast<int>(i) + 1 == kind ? armedState : idleState);
}

void BoosterOverlay::Update() {
    MyGrid* g = grid.get();
    if (!g) return;
    const int now = g->InGameBoosterType;
    if (now != armed_) ShowArmed(now);
    if (now > 0 && now != armed_) {
        // Armed, or armed again with another kind.
        if (engine::Text* t = description.get())
            t->text = static_cast<std::size_t>(now - 1) < descriptions.size() ? descriptions[now - 1] : std::string();
    }
    if (now == 0 && armed_ > 0) {
        if (static_cast<std::size_t>(armed_ - 1) < useSounds.size())
            BoosterBar::PlayOn(audio.get(), useSounds[armed_ - 1]);
    }
    // Stored only after the checks above, which need the previous kind to pick its sound.
    armed_ = now;
    if (now == 0)
        if (Settings* s = settings.get()) s->DeactiveBlackPageForInGameBoosters();
}

}  // namespace game
