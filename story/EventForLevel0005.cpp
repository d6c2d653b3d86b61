/*
 * Leads the player from one press to two guided moves. Opening ends by showing the button, whose
 * press reaches RunState1; State1 then shows the first pointer and enables its pieces. From there
 * Update reads the visible pointer: cursor1 leads to Step2, cursor2 to Step3. Each step hides its
 * pointer before waiting, so one move cannot start it twice.
 */
#include "story/EventForLevel0005.h"

#include "engine/Engine.h"

namespace game {

void EventForLevel0005::Start() {
    SetHelp(false);
    SetAllPieces(false);
    StartRoutine(Opening());
}

engine::Routine EventForLevel0005::Opening() {
    co_await engine::WaitForSeconds(2);
    Show(blackPage1);
    co_await engine::WaitForSeconds(0.5);
    Show(DialougBox1);
    co_await engine::WaitForSeconds(0.5);
    Show(arrow);
    PlayOnChild0(arrow, arrowAnimation);
    // The button comes last, so it cannot be pressed before the box and the arrow are up.
    Show(buttonPage1);
}

void EventForLevel0005::RunState1() {
    // Set before the routine starts, so a second press during the wait in State1 changes nothing.
    if (pressed_) return;
    pressed_ = true;
    StartRoutine(State1());
}

engine::Routine EventForLevel0005::State1() {
    Show(arrow, false);
    PlayOnChild0(blackPage1, "FadeIn");
    Play(DialougBox1, "Close");
    co_await engine::WaitForSeconds(0.5);
    Show(blackPage2);
    Show(cursor1);
    PlayOnChild0(cursor1, cursor1Animation);
    Show(DialougBox2);
    ActivePieces(useablePieces1);
    // Drops any move recorded earlier, so cursor1 waits for a fresh one.
    ClearPlayerPlayed();
}

void EventForLevel0005::Update() {
    if (!PlayerPlayed()) return;
    if (Shown(cursor1))
        StartRoutine(Step2());
    else if (Shown(cursor2))
        StartRoutine(Step3());
}

// Enables no further pieces: the second move is made with those State1 enabled.
engine::Routine EventForLevel0005::Step2() {
    Show(cursor1, false);
    PlayOnChild0(blackPage2, "FadeIn");
    Play(DialougBox2, "Close");
    co_await engine::WaitForSeconds(0.5);
    Show(blackPage3);
    Show(cursor2);
    PlayOnChild0(cursor2, cursor2Animation);
    Show(DialougBox3);
    // Without this the move that finished cursor1 would also finish cursor2 on the next Update.
    ClearPlayerPlayed();
}

engine::Routine EventForLevel0005::Step3() {
    Show(cursor2, false);
    PlayOnChild0(blackPage3, "FadeIn");
    Play(DialougBox3, "Close");
    // The whole board is touchable at once, while help returns only after the box has had a second
    // to close.
    SetAllPieces(true);
    co_await engine::WaitForSeconds(1);
    SetHelp(true);
    DestroySelf();
}

}  // namespace game
