#pragma once

#include <functional>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "story/CutsceneManagerNew.h"

namespace testing_support {

// Plays the main page's running cutscene as a player does: taps each dialogue line once it
// can be tapped and confirms the variant the chooser shows. Stops when `until` holds (before
// anything is tapped in that frame), when the cutscene is over, or when the scene changes;
// false when `seconds` of game time pass first. Without `until`, confirms every choice.
inline bool PlayCutscene(engine::Engine& e, const std::function<bool()>& until = {}, double seconds = 120,
                         bool confirmChoices = true) {
    engine::Scene* scene = e.activeScene();
    const double end = e.time.time + seconds;
    while (e.time.time < end) {
        if (until && until()) return true;
        if (e.activeScene() != scene) return !until;
        engine::GameObject* story = scene->Find("Story", true);
        auto* driver = story ? story->GetComponent<game::CutsceneManagerNew>() : nullptr;
        if (!driver || !driver->TimelinePlaying()) return !until;
        if (engine::GameObject* box = scene->Find("Canvas/Dialogue/Box", true); box && box->activeInHierarchy())
            if (auto* b = box->GetComponent<engine::Button>(); b && b->interactable) b->Click();
        if (confirmChoices)
            if (engine::GameObject* submit = scene->Find("Canvas/SelectObject/Bar/SubmitButton", true);
                submit && submit->activeInHierarchy())
                if (auto* b = submit->GetComponent<engine::Button>()) b->Click();
        e.Frame(1.0 / 60);
    }
    return false;
}

}  // namespace testing_support
