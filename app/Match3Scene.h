#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// The "Match3" scene: one level, built from content/scenes/Match3.json. Its "Board" object
// carries the board (MyGrid), its audio player and the level controller (LevelManager); the
// board is authored disabled and the level controller enables it when the level starts, after
// the board has read its level. The level's interface (goal bar, booster bar, windows,
// curtain, settings panel) is the root object "Canvas".
class Match3Scene {
  public:
    static constexpr const char* kName = "Match3";
    static constexpr const char* kInterface = "Canvas";

    static void Register(engine::Engine& engine);
    static void Build(engine::Scene& scene);
    // The same without the level's interface, for bots that only play the board: the board,
    // the level controller, the managers and the sounds, and nothing that only shows.
    static void BuildWithoutInterface(engine::Scene& scene);
};

}  // namespace app
