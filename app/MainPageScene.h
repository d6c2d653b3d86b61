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
    // `runCutscene` >= 0 or `runLastCutscene` start the story driver on that cutscene, for
    // development (the story does not move on).
    static void Register(engine::Engine& engine, bool debugPanel = false, int runCutscene = -1,
                         bool runLastCutscene = false);
    static constexpr const char* kStory = "Story";
    static constexpr const char* kDebugPanel = "Canvas/General/TestPanel";
};

}  // namespace app
