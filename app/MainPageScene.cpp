#include "app/MainPageScene.h"

#include "app/AppClasses.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace app {

void MainPageScene::Register(engine::Engine& engine) {
    RegisterClasses();
    engine.RegisterScene(kName, &MainPageScene::Build);
}

void MainPageScene::Build(engine::Scene& scene) {
    RegisterClasses();
    engine::SceneContent::Of(scene.engine()).BuildScene(scene, kName);
}

}  // namespace app
