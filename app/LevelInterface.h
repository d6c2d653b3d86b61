#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/LevelLayout.h"

namespace engine {
class Engine;
class GameObject;
class Scene;
struct AnimatorController;
struct AudioClip;
}  // namespace engine

namespace game {
class LevelManager;
class MyGrid;
}  // namespace game

namespace app {

// The level's interface in the "Match3" scene: the goal bar (level number, moves, goal icons
// with their "Tick" children and counters), the wallet, the quick buttons, the booster bar
// with its overlay and buy panel, and the "Canvas" object with the win, out-of-moves,
// not-enough-coins and exit windows, the curtain and the settings panel. Its values, sounds,
// layout and animations are content (content/level/):
//
//   level/level.json              prices of extra moves, goal icons, sounds, which windows
//                                 each state of the "Canvas" animator shows, hides and plays
//   level/layout.json             where the elements sit and how large they are (LevelLayout)
//   level/boosters.json           the booster bar, its overlay and buy panel (BoosterBar)
//   level/animations/NAME.json    the animators of the canvas, windows, booster overlay and
//                                 buttons, curtain, move counter and ticks
//
// Whatever is wrong in a file is an error line in the log; the rest is used.
class LevelInterface {
  public:
    struct Content {
        std::vector<int> requiredCoinsList;
        bool playNextLevel = false;
        std::vector<std::string> GoalsTypes;
        float counterStepTime = 0.03f;
        std::shared_ptr<const engine::AudioClip> loseSound, curtainSound, counterTick, counterEnd, music;
        struct Windows {
            std::vector<std::string> show, hide;
            std::map<std::string, std::string> play;  // path under "Canvas" -> state of its animator
        };
        std::map<std::string, Windows> windows;  // by state of the "Canvas" animator
        std::map<std::string, std::shared_ptr<const engine::AnimatorController>> controllers;
        LevelLayout layout;
        bool loaded = false;

        std::shared_ptr<const engine::AnimatorController> Controller(const std::string& name) const;
    };
    static const Content& ContentOf(engine::Engine& engine);

    // Builds the interface and wires it to the level controller and the board.
    static void Build(engine::Scene& scene, game::MyGrid& grid, game::LevelManager& level,
                      engine::GameObject& matchAudios);
};

}  // namespace app
