#include "app/MainPageScene.h"

#include "app/AppClasses.h"

namespace app {

void MainPageScene::Register(engine::Engine& engine) { RegisterContentScene(engine, kName); }

}  // namespace app
