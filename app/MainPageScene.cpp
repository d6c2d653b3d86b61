#include "app/MainPageScene.h"

#include "app/AppClasses.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace app {

void MainPageScene::Register(engine::Engine& engine, bool debugPanel) {
    if (!debugPanel) {
        RegisterContentScene(engine, kName);
        return;
    }
    RegisterContentScene(engine, kName, [](engine::Scene& s) {
        if (engine::GameObject* panel = s.Find(kDebugPanel, true)) panel->SetActive(true);
    });
}

}  // namespace app
