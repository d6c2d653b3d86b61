#include "app/MainPageScene.h"

#include <string>

#include "app/AppClasses.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace app {

void MainPageScene::Register(engine::Engine& engine, bool debugPanel) {
    if (!debugPanel) {
        RegisterContentScene(engine, kName);
        return;
    }
    RegisterClasses();
    engine.RegisterScene(kName, [](engine::Scene& s) {
        engine::SceneContent::Of(s.engine()).BuildScene(s, kName);
        if (engine::GameObject* panel = s.Find(kDebugPanel, true)) panel->SetActive(true);
    });
}

}  // namespace app
