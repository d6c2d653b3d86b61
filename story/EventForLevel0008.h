#pragma once

#include "engine/Routine.h"
#include "story/PressTutorial.h"

namespace game {

// The tutorial of level 8: one speech box about the level's new goal, closed by a press
// (RunState, called by `buttonPage1`). The arrow, cursors and piece list of the shared field
// list are not used.
class EventForLevel0008 : public PressTutorial {
  public:
    template <class C>
    static void Describe(C& c) {
        DescribeFields<EventForLevel0008>(c);
        c.Call("RunState", &EventForLevel0008::RunState);
    }

    void Start() override;
    // The press the tutorial waits for; once.
    void RunState();

  private:
    engine::Routine Opening();
    engine::Routine End();
    bool pressed_ = false;
};

}  // namespace game
