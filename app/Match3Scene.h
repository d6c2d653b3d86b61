#pragma once

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// The "Match3" scene: one level. Its "Board" object carries the board (MyGrid), its audio
// player and the level controller (LevelManager); the board is authored disabled and the
// level controller enables it when the level starts, after the board has read its level.
// The templates and the level file come from content (BoardContent); the level's interface
// (goal bar, windows, curtain, settings panel) from content/level/ (LevelInterface).
class Match3Scene {
  public:
    static constexpr const char* kName = "Match3";

    static void Register(engine::Engine& engine);
    static void Build(engine::Scene& scene);
    // The same without the level's interface, for bots that only play the board: the board,
    // the level controller, the managers and the sounds, and nothing that only shows.
    static void BuildWithoutInterface(engine::Scene& scene);

  private:
    static void Assemble(engine::Scene& scene, bool withInterface);
};

}  // namespace app
