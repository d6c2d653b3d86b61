#include "app/MainPageScene.h"

#include "app/Match3Scene.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace app {

namespace {
// Goes straight on to the level, on the frame after the main page loads, as the pre-level
// window's play button would.
class LoadLevelAtOnce : public engine::Component {
  public:
    void Start() override { engine().LoadScene(Match3Scene::kName); }
};
}  // namespace

void MainPageScene::Register(engine::Engine& engine) {
    engine.RegisterScene(kName, &MainPageScene::Build);
}

void MainPageScene::Build(engine::Scene& scene) {
    scene.Create("MainPage").AddComponent<LoadLevelAtOnce>();
}

}  // namespace app
