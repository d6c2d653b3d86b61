#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {
class Engine;
}
namespace game {
class MyGamePiece;
class MyGrid;
class LevelManager;
}  // namespace game

namespace app {

// A player's swap: drag the piece of cell (x1, y1) onto cell (x2, y2); x from the left, y
// from the top row, as the board text prints them.
struct Swap {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const Swap&) const = default;
};

struct SwapList {
    std::vector<Swap> swaps;
    std::string error;  // names the item that is wrong, by its place and its text
    bool ok() const { return error.empty(); }
};

// "x1,y1,x2,y2;x1,y1,x2,y2;..." Spaces around numbers and one ';' at the end are allowed; an
// empty text is no swaps. Each swap must join two neighbouring cells (not diagonal).
SwapList ParseSwaps(std::string_view text);

// Plays a list of swaps on the loaded level through the board's own input path, one frame
// at a time: call BeforeFrame before every frame of the engine. Each swap waits until the
// board takes input and has been still for a moment (every piece in its cell, no fill),
// then presses the pointer on the first cell, moves it onto the second and releases it there, a frame for
// each step, as a player's drag would. With `settle`, after the last swap it waits for the board to come to
// rest: input open again, the level won (its board put away) or lost (its out-of-moves
// check done). Every wait is bounded in game time, so a stuck board never hangs the run.
class ScriptedPlay {
  public:
    enum class Stop {
        Running,
        Finished,      // every swap made (and, with settle, the board at rest)
        LevelEnded,    // won or lost before every swap was made
        BadSwap,       // a swap leaves the board or starts on a deleted cell
        NoBoard,       // the loaded scene has no board
        Missed,        // the press reached no piece: something covers the board
        InputTimeout,  // the board never took input again
        SettleTimeout,
    };

    struct Limits {
        double inputWait = 60;  // seconds of game time a swap waits for input
        double settle = 60;     // seconds of game time the board may take to come to rest
        // Seconds of game time the board must stay still before a swap or the end: longer
        // than the 0.2 s a refused swap rests in the swapped cells before sliding back, and
        // than a gap between two fills.
        double rest = 0.3;
    };

    ScriptedPlay(std::vector<Swap> swaps, bool settle, Limits limits);
    ScriptedPlay(std::vector<Swap> swaps, bool settle) : ScriptedPlay(std::move(swaps), settle, Limits{}) {}

    void BeforeFrame(engine::Engine& engine);

    bool done() const { return stop_ != Stop::Running; }
    Stop stop() const { return stop_; }
    // Why the script stopped, for the user, when it did not simply finish.
    const std::string& message() const { return message_; }
    int played() const { return static_cast<int>(next_); }
    int total() const { return static_cast<int>(swaps_.size()); }
    // Game time of the script's end.
    double endedAt() const { return endedAt_; }

    // The board as text rows, its legend and the result: won, lost or playing, the moves
    // and the goals left.
    static std::string Report(engine::Engine& engine);

  private:
    enum class Step { Check, WaitForInput, Pressed, Dragged, Released, Settling };

    void Finish(engine::Engine& e, Stop stop, std::string message = {});
    std::string Name(std::size_t i) const;

    std::vector<Swap> swaps_;
    bool settle_;
    Limits limits_;
    Step step_ = Step::Check;
    Stop stop_ = Stop::Running;
    std::string message_;
    std::size_t next_ = 0;
    double waitStarted_ = 0;
    double endedAt_ = 0;
    double restSince_ = -1;  // game time the board became still, -1 while it is not
    engine::Ref<game::MyGamePiece> pressed_;
};

}  // namespace app
