#pragma once

#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "story/TutorialEvent.h"

namespace engine {
class Animator;
}

namespace game {

// The tutorial of level 1: the pieces of the first move are highlighted and pointed at; the
// first move brings up the second speech box and a panel (the level's goal), and the second
// move ends the tutorial. `canvasEventForLevel1` is the tutorial's interface.
class EventForLevel0001 : public TutorialEvent {
  public:
    std::vector<Piece> useablePieces0;
    engine::Ref<engine::GameObject> cursor;
    engine::Ref<engine::GameObject> DialougBox1, DialougBox2;
    engine::Ref<engine::GameObject> pieces;  // highlight of the pieces to move
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::GameObject> blackPageButton;
    engine::Ref<engine::Animator> blackPage1, blackPage2;
    engine::Ref<engine::GameObject> canvasEventForLevel1;

    template <class C>
    static void Describe(C& c) {
        c.Field("grid", &EventForLevel0001::grid);
        c.Field("useablePieces0", &EventForLevel0001::useablePieces0);
        c.Field("cursor", &EventForLevel0001::cursor);
        c.Field("DialougBox1", &EventForLevel0001::DialougBox1);
        c.Field("DialougBox2", &EventForLevel0001::DialougBox2);
        c.Field("pieces", &EventForLevel0001::pieces);
        c.Field("panel", &EventForLevel0001::panel);
        c.Field("blackPageButton", &EventForLevel0001::blackPageButton);
        c.Field("blackPage1", &EventForLevel0001::blackPage1);
        c.Field("blackPage2", &EventForLevel0001::blackPage2);
        c.Field("canvasEventForLevel1", &EventForLevel0001::canvasEventForLevel1);
    }

    std::vector<const engine::GameObject*> Pointers() const override { return {cursor.get()}; }
    engine::GameObject* PressControl() const override;

    void Start() override;
    void Update() override;

  private:
    engine::Routine Opening();
    void FirstMove();
    engine::Routine SecondMove();
    // "FadeIn" on the page when it and its parent are shown (a page under a dismissed
    // button has nothing left to fade).
    static void FadeIfShown(const engine::Ref<engine::Animator>& page);
    bool ending_ = false;
};

}  // namespace game
