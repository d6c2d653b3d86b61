/*
 * Runs a tutorial of two moves. Start switches help off and limits the touchable pieces, Opening
 * brings the hints up in stages, and Update waits for PlayerPlayed. The object on show tells the
 * stage: a move while cursor shows runs FirstMove, a later one while DialougBox2 shows runs
 * SecondMove, which frees the board and then destroys the interface and this object.
 */
#include "story/EventForLevel0001.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void EventForLevel0001::Start() {
    SetHelp(false);
    SetAllPieces(false);
    ActivePieces(useablePieces0);
    StartRoutine(Opening());
}

engine::Routine EventForLevel0001::Opening() {
    co_await engine::WaitForSeconds(2);
    Show(pieces);
    co_await engine::WaitForSeconds(0.5);
    Show(DialougBox1);
    co_await engine::WaitForSeconds(0.5);
    Show(cursor);
}

void EventForLevel0001::Update() {
    // SecondMove leaves the move flag set and only plays Close on DialougBox2, so ending_ keeps
    // later frames of its wait from starting it again.
    if (!PlayerPlayed() || ending_) return;
    if (Shown(cursor)) {
        FirstMove();
    } else if (Shown(DialougBox2)) {
        ending_ = true;
        StartRoutine(SecondMove());
    }
}

engine::GameObject* EventForLevel0001::PressControl() const {
    engine::GameObject* button = blackPageButton.get();
    return button && button->activeInHierarchy() ? button : nullptr;
}

void EventForLevel0001::FadeIfShown(const engine::Ref<engine::Animator>& page) {
    engine::Animator* a = page.get();
    if (!a) return;
    const engine::GameObject& o = a->gameObject();
    const engine::GameObject* parent = o.parent();
    if (o.activeSelf() && (!parent || parent->activeSelf())) a->Play("FadeIn");
}

void EventForLevel0001::FirstMove() {
    Show(cursor, false);
    Show(pieces, false);
    Play(DialougBox1, "Close");
    FadeIfShown(blackPage1);
    Show(DialougBox2);
    Show(panel);
    Show(blackPageButton);
    // Uses up the first move. Otherwise the next Update would find DialougBox2 on show and take
    // the same move for the second one.
    ClearPlayerPlayed();
}

engine::Routine EventForLevel0001::SecondMove() {
    Show(DialougBox1, false);
    Play(DialougBox2, "Close");
    Show(panel, false);
    FadeIfShown(blackPage2);
    SetAllPieces(true);
    SetHelp(true);
    // Leaves a second for Close and the fade to be seen before the interface goes.
    co_await engine::WaitForSeconds(1);
    if (engine::GameObject* ui = canvasEventForLevel1.get()) engine().Destroy(*ui);
    DestroySelf();
}

}  // namespace game
