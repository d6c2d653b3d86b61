/*
 * Shows one speech box in stages and waits for its button to call RunState; End then closes the
 * box, frees the pieces at once, and a second later restores help and destroys this object.
 */
#include "story/EventForLevel0008.h"

#include "engine/Engine.h"

namespace game {

void EventForLevel0008::Start() {
    SetHelp(false);
    SetAllPieces(false);
    StartRoutine(Opening());
}

engine::Routine EventForLevel0008::Opening() {
    co_await engine::WaitForSeconds(2);
    Show(blackPage1);
    co_await engine::WaitForSeconds(0.5);
    Show(DialougBox1);
    co_await engine::WaitForSeconds(0.5);
    Show(buttonPage1);
}

void EventForLevel0008::RunState() {
    if (pressed_) return;
    // Keeps a second press during the wait in End from running it twice.
    pressed_ = true;
    StartRoutine(End());
}

engine::Routine EventForLevel0008::End() {
    if (Shown(blackPage1)) PlayOnChild0(blackPage1, "FadeIn");
    Play(DialougBox1, "Close");
    SetAllPieces(true);
    co_await engine::WaitForSeconds(1);
    SetHelp(true);
    DestroySelf();
}

}  // namespace game
