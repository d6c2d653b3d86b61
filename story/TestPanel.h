#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Text;
}

namespace game {

// A development panel: adds stars, speeds the game up and moves the story on. Built only
// into development builds, or shown with --debug-panel; never in a player's build.
class TestPanel : public engine::Component {
public:
    engine::Ref<engine::Text> starsInUI;

    template <class C>
    static void Describe(C& c) {
        c.Field("starsInUI", &TestPanel::starsInUI);
        c.Call("AddStar", &TestPanel::AddStar);
        c.Call("IncreaseSpeed", &TestPanel::IncreaseSpeed);
        c.Call("DecreaseCutsceneNumber", &TestPanel::DecreaseCutsceneNumber);
    }

    void AddStar();
    void IncreaseSpeed();
    // Adds one to the next cutscene's number (the name is older than what it does).
    void DecreaseCutsceneNumber();
};

}  // namespace game
