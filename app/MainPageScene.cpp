/*
 * Registers the main page as a content scene, adding a setup step only when the arguments ask for
 * the debug panel or a cutscene.
 */
#include "app/MainPageScene.h"

#include "app/AppClasses.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "story/CutsceneManagerNew.h"

namespace app {

// A negative runCutscene means none is asked for; 0 is a valid number.
void MainPageScene::Register(engine::Engine& engine, bool debugPanel, int runCutscene, bool runLastCutscene) {
    if (!debugPanel && runCutscene < 0 && !runLastCutscene) {
        RegisterContentScene(engine, kName);
        return;
    }
    // The arguments are captured by value, so the step does not depend on this call's variables.
    // An object or component that is not found is skipped.
    RegisterContentScene(engine, kName, [debugPanel, runCutscene, runLastCutscene](engine::Scene& s) {
        if (debugPanel)
            if (engine::GameObject* panel = s.Find(kDebugPanel, true)) panel->SetActive(true);
        if (runCutscene >= 0 || runLastCutscene)
            if (engine::GameObject* story = s.Find(kStory, true))
                if (auto* driver = story->GetComponent<game::CutsceneManagerNew>()) {
                    // The last cutscene's start still counts "TaskNumber" from runCutscene.
                    driver->runCutscene = runCutscene >= 0 ? runCutscene : 0;
                    driver->runLastCutscene = runLastCutscene;
                }
    });
}

}  // namespace app
