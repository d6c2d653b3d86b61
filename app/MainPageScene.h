#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// The "MainPage" scene, built from content/scenes/MainPage.json: the house behind the
// counters, the lives, the switches and the level button, whose pre-level window starts the
// next level ("FinalLevel"). A won, lost or left level comes back here.
class MainPageScene {
  public:
    static constexpr const char* kName = "MainPage";

    // `debugPanel` shows the development panel (never in a player's build: only by asking).
    static void Register(engine::Engine& engine, bool debugPanel = false);
    static constexpr const char* kDebugPanel = "Canvas/General/TestPanel";
};

}  // namespace app
