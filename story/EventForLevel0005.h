#pragma once

#include "engine/Routine.h"
#include "story/PressTutorial.h"

namespace game {

// The tutorial of level 5: a speech box and an arrow wait for a press (RunState1, called by
// `buttonPage1`); then the pointer guides a move with the pieces of `useablePieces1`, and a
// second pointer a second move.
class EventForLevel0005 : public PressTutorial {
  public:
    template <class C>
    static void Describe(C& c) {
        DescribeFields<EventForLevel0005>(c);
        c.Call("RunState1", &EventForLevel0005::RunState1);
    }

    void Start() override;
    void Update() override;
    // The press the tutorial waits for; once.
    void RunState1();

  private:
    engine::Routine Opening();
    engine::Routine State1();
    engine::Routine Step2();
    engine::Routine Step3();
    bool pressed_ = false;
};

}  // namespace game
