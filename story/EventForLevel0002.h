#pragma once

#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "story/TutorialEvent.h"

namespace game {

// The tutorial of level 2, four steps: a match, a special piece, a second move and a double
// tap. Each step shows a black page (dimming with a cut-out round the pieces to touch), a
// speech box and a pointer; the player's move (MyGrid::PlayerPlayed) while a pointer shows
// moves on to the next step. Pieces of a step stay touchable once enabled.
class EventForLevel0002 : public TutorialEvent {
  public:
    std::vector<Piece> useablePieces0;
    engine::Ref<engine::GameObject> blackPage1, DialougBox1, cursor1;
    std::string cursor1Animation = "DownToTop";
    std::vector<Piece> useablePieces1;
    engine::Ref<engine::GameObject> blackPage2, cursor2;
    std::string cursor2Animation = "RightToLeft";
    engine::Ref<engine::GameObject> DialougBox2;
    std::vector<Piece> useablePieces2;
    engine::Ref<engine::GameObject> blackPage3, cursor3, DialougBox3;
    engine::Ref<engine::GameObject> blackPage4, cursor4, DialougBox4;

    template <class C>
    static void Describe(C& c) {
        c.Field("grid", &EventForLevel0002::grid);
        c.Field("useablePieces0", &EventForLevel0002::useablePieces0);
        c.Field("blackPage1", &EventForLevel0002::blackPage1);
        c.Field("DialougBox1", &EventForLevel0002::DialougBox1);
        c.Field("cursor1", &EventForLevel0002::cursor1);
        c.Field("cursor1Animation", &EventForLevel0002::cursor1Animation);
        c.Field("useablePieces1", &EventForLevel0002::useablePieces1);
        c.Field("blackPage2", &EventForLevel0002::blackPage2);
        c.Field("cursor2", &EventForLevel0002::cursor2);
        c.Field("cursor2Animation", &EventForLevel0002::cursor2Animation);
        c.Field("DialougBox2", &EventForLevel0002::DialougBox2);
        c.Field("useablePieces2", &EventForLevel0002::useablePieces2);
        c.Field("blackPage3", &EventForLevel0002::blackPage3);
        c.Field("cursor3", &EventForLevel0002::cursor3);
        c.Field("DialougBox3", &EventForLevel0002::DialougBox3);
        c.Field("blackPage4", &EventForLevel0002::blackPage4);
        c.Field("cursor4", &EventForLevel0002::cursor4);
        c.Field("DialougBox4", &EventForLevel0002::DialougBox4);
    }

    std::vector<const engine::GameObject*> Pointers() const override {
        return {cursor1.get(), cursor2.get(), cursor3.get(), cursor4.get()};
    }

    void Start() override;
    void Update() override;

  private:
    engine::Routine Opening();
    // Steps 1 to 3: from pointer k to pointer k + 1.
    engine::Routine Step(int k);
    engine::Routine Step4();
};

}  // namespace game
