#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "tests/support/TestEngine.h"

namespace board_test {

// An engine with the game's real "Match3" scene, loaded and woken, a data directory of its
// own and a quiet log. The level file can be replaced by a fixture text.
class BoardWorld {
  public:
    struct Options {
        std::string levels = {};  // the level file's text; empty: the shipped content/levels.txt
        int level = 1;            // "FinalLevel"
        std::uint32_t seed = 1;
        std::function<void(engine::Engine&)> beforeLoad = {};  // preferences and such
        std::function<void(game::MyGrid&)> author = {};        // changes to the authored board
        // The scene's level tutorials (EventManager's children). Off by default: a fixture's
        // level 1 is not the shipped one, and most tests play a level freely.
        bool tutorials = false;
        bool keepCopies = engine::EngineSettings{}.keepCopies;  // destroyed copies made over into new ones
    };

    BoardWorld() : BoardWorld(Options{}) {}
    explicit BoardWorld(Options options);

    engine::Engine& engine() { return *engine_; }
    game::MyGrid& grid();
    game::LevelManager& level();
    game::MyGamePiece* At(int x, int y) { return grid().Pieces(x, y); }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    // Frames of `dt` until `seconds` of game time have passed.
    void Run(double seconds, double dt = 1.0 / 60.0);
    // Every warning, error and exception line of the log so far.
    std::vector<std::string> Problems() const;
    // Names of the board's children that start with `prefix`, sorted.
    std::vector<std::string> ChildNames(const std::string& prefix);
    // The board's colours as text, row by row ('.' for a cell without a normal piece).
    std::string Colours();
    // Plays the first swap of two normal pieces that makes a match (row by row, a piece and
    // then its right and lower neighbours) and runs until the board takes input again; false
    // when the board has no such swap.
    bool PlayFirstMatchingSwap();

  private:
    testing_support::TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
};

// The pointer in screen coordinates over cell (x, y).
inline glm::vec2 Screen(BoardWorld& w, int x, int y) {
    auto* camera = engine::Camera::Main(w.engine());
    return glm::vec2(camera->WorldToScreenPoint(glm::vec3(w.grid().GetWorldPositionForParticels(x, y), 0.0f)));
}

// A player's drag from one cell onto another, a frame for each step.
inline void Drag(BoardWorld& w, int fx, int fy, int tx, int ty) {
    engine::Engine& e = w.engine();
    e.input.PressPointer(Screen(w, fx, fy));
    e.Frame(1.0 / 60);
    e.input.MovePointer(Screen(w, tx, ty));
    e.Frame(1.0 / 60);
    e.input.ReleasePointer(Screen(w, tx, ty));
    e.Frame(1.0 / 60);
}

}  // namespace board_test
