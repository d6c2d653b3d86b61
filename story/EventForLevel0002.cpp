/*
 * Guides the player through four moves, with the pointer on show as the only record of progress.
 * Opening shows the first page, box and pointer; Update picks the step from the visible pointer;
 * Step swaps one set of hints for the next, and Step4 frees the board and destroys this object.
 */
#include "story/EventForLevel0002.h"

#include "engine/Engine.h"

namespace game {

void EventForLevel0002::Start() {
    SetHelp(false);
    SetAllPieces(false);
    ActivePieces(useablePieces0);
    StartRoutine(Opening());
}

engine::Routine EventForLevel0002::Opening() {
    co_await engine::WaitForSeconds(2);
    Show(blackPage1);
    co_await engine::WaitForSeconds(0.5);
    Show(DialougBox1);
    co_await engine::WaitForSeconds(0.5);
    Show(cursor1);
    PlayOnChild0(cursor1, cursor1Animation);
}

void EventForLevel0002::Update() {
    if (!PlayerPlayed()) return;
    // The pointer on show says which step the move finishes; while none shows (a step's
    // wait) the move is kept for the next one.
    if (Shown(cursor1)) {
        // These pieces are enabled as soon as the first move is seen, ahead of the wait in Step,
        // so they are ready when cursor2 appears.
        ActivePieces(useablePieces1);
        StartRoutine(Step(1));
    } else if (Shown(cursor2)) {
        ActivePieces(useablePieces2);
        StartRoutine(Step(2));
    } else if (Shown(cursor3)) {
        StartRoutine(Step(3));
    } else if (Shown(cursor4)) {
        StartRoutine(Step4());
    }
}

// Needs k from 1 to 3, because entry i + 1 of the four-entry arrays is read. Step(2) has i = 1: it
// hides cursor2, fades blackPage2 and closes DialougBox2, then shows the third set with
// "RightToLeft" on cursor3.
engine::Routine EventForLevel0002::Step(int k) {
    const engine::Ref<engine::GameObject> pages[] = {blackPage1, blackPage2, blackPage3, blackPage4};
    const engine::Ref<engine::GameObject> boxes[] = {DialougBox1, DialougBox2, DialougBox3, DialougBox4};
    const engine::Ref<engine::GameObject> cursors[] = {cursor1, cursor2, cursor3, cursor4};
    const std::string next = k == 1 ? cursor2Animation : k == 2 ? std::string("RightToLeft") : std::string("DoubleClick");
    const int i = k - 1;
    // Hidden before the wait, so that Update finds no pointer and does not start this step again
    // while the move flag is still set.
    Show(cursors[i], false);
    PlayOnChild0(pages[i], "FadeIn");
    Play(boxes[i], "Close");
    co_await engine::WaitForSeconds(0.5);
    Show(pages[i + 1]);
    Show(cursors[i + 1]);
    Show(boxes[i + 1]);
    PlayOnChild0(cursors[i + 1], next);
    // Comes after the next pointer is up, so neither the move that began this step nor one made
    // during the wait counts for the new pointer.
    ClearPlayerPlayed();
}

engine::Routine EventForLevel0002::Step4() {
    // With the last pointer hidden no branch of Update matches, so the flag need not be cleared
    // here.
    Show(cursor4, false);
    PlayOnChild0(blackPage4, "FadeIn");
    Play(DialougBox4, "Close");
    SetAllPieces(true);
    co_await engine::WaitForSeconds(1);
    SetHelp(true);
    DestroySelf();
}

}  // namespace game
