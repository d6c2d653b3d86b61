#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// The "MainPage" scene, built from content/scenes/MainPage.json. Until the house, its windows
// and the pre-level window exist, it is a stand-in that loads "Match3" again on its first
// frame: a won level leads to the next one (the level reads "FinalLevel") and a level left
// through the settings panel starts over.
class MainPageScene {
  public:
    static constexpr const char* kName = "MainPage";

    static void Register(engine::Engine& engine);
    static void Build(engine::Scene& scene);
};

}  // namespace app
