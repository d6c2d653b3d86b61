/*
 * Turns a text list of swaps into checked data and plays it on a live board as pointer input.
 * ParseSwaps tests what the text alone can show, its form and that the two cells are neighbours;
 * the first BeforeFrame call then tests the swaps against the loaded board. After that BeforeFrame
 * is a state machine advanced once before each engine frame: wait for a still board, press, move,
 * release, count the swap, and start again. Finish is the one way it ends, and later calls then do
 * nothing. Report reads the same board and its level controller, and needs no script to have run.
 */
#include "app/ScriptedPlay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/BoardText.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/PaperPlane.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace app {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The whole field must be one integer that fits an int: "3x" leaves text over and fails, an empty
// field fails, and so does "+3", as from_chars takes no plus sign. "-1" passes here and is refused
// later as off the board.
bool ParseCell(std::string_view field, int& into) {
    field = Trim(field);
    if (field.empty()) return false;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), into);
    return ec == std::errc() && end == field.data() + field.size();
}

// The board, also once a won level has put it away.
game::MyGrid* BoardOf(engine::Engine& e) {
    return e.FindObjectOfType<game::MyGrid>(/*includeInactive*/ true);
}

// The pointer over the middle of cell (x, y), in screen pixels.
glm::vec2 ScreenOf(engine::Engine& e, const game::MyGrid& grid, int x, int y) {
    engine::Camera* camera = engine::Camera::Main(e);
    if (!camera) return {};
    return glm::vec2(camera->WorldToScreenPoint(glm::vec3(grid.GetWorldPositionForParticels(x, y), 0.0f)));
}

// Every piece sits in its cell: no refused swap sliding back, nothing falling.
bool AtRest(const game::MyGrid& grid) {
    for (int y = 0; y < grid.yDim; ++y)
        for (int x = 0; x < grid.xDim; ++x) {
            const game::MyGamePiece* p = grid.Pieces(x, y);
            if (!p) continue;
            const glm::vec3 at = p->transform().position();
            const glm::vec2 cell = grid.GetWorldPosition(x, y);
            if (std::abs(at.x - cell.x) > 1e-3f || std::abs(at.y - cell.y) > 1e-3f) return false;
        }
    return true;
}

// Indexed by the goal's type number, so the order must follow those numbers: type 5 reads
// "Rocket". The 21 names cover 0 to 20, and 21 would print as "kind 21".
const char* const kGoalNames[] = {"yellow", "red",        "pink",     "green",  "blue",   "Rocket",
                                  "Bomb",   "PaperPlane", "Lighting", "Bubble", "Stone",  "RiceBread",
                                  "Walnut", "Khamehi",    "Firuzeh",  "Zulbia", "Cookie", "Zaban",
                                  "Gaz",    "Tea",        "Karehi"};

std::string GoalName(int type) {
    if (type >= 0 && type < static_cast<int>(std::size(kGoalNames))) return kGoalNames[type];
    return "kind " + std::to_string(type);
}

std::string Seconds(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

}  // namespace

// Stops at the first bad item. The swaps read before it stay in the list, so a caller must test
// ok() before playing them.
SwapList ParseSwaps(std::string_view text) {
    SwapList out;
    std::string_view rest = Trim(text);
    // Just one ';' is cut. In "1,2,1,3;;" a second one remains, leaving an empty item that fails
    // the four-number test, while a lone ";" comes out as no swaps.
    if (!rest.empty() && rest.back() == ';') rest = Trim(rest.substr(0, rest.size() - 1));
    if (rest.empty()) return out;
    int index = 0;
    while (true) {
        ++index;
        const std::size_t semi = rest.find(';');
        const std::string_view item = Trim(rest.substr(0, semi));
        const std::string named = "move " + std::to_string(index) + " ('" + std::string(item) + "')";
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = item.find(',', start);
            fields.push_back(item.substr(start, comma == std::string_view::npos ? comma : comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        Swap s;
        int* cells[] = {&s.x1, &s.y1, &s.x2, &s.y2};
        if (fields.size() != 4) {
            out.error = named + ": needs four whole numbers x1,y1,x2,y2";
            return out;
        }
        for (std::size_t i = 0; i < 4; ++i)
            if (!ParseCell(fields[i], *cells[i])) {
                out.error = named + ": '" + std::string(Trim(fields[i])) + "' is not a whole number";
                return out;
            }
        // The steps in x and y must add up to one: (2,3) to (2,4) gives 0 + 1, a cell with itself
        // gives 0 and a diagonal gives 2.
        if (std::abs(s.x1 - s.x2) + std::abs(s.y1 - s.y2) != 1) {
            out.error = named + ": (" + std::to_string(s.x1) + "," + std::to_string(s.y1) + ") and (" +
                        std::to_string(s.x2) + "," + std::to_string(s.y2) +
                        ") are not neighbours; a swap joins two cells side by side or one above the other";
            return out;
        }
        out.swaps.push_back(s);
        if (semi == std::string_view::npos) break;
        rest = rest.substr(semi + 1);
    }
    return out;
}

ScriptedPlay::ScriptedPlay(std::vector<Swap> swaps, bool settle, Limits limits)
    : swaps_(std::move(swaps)), settle_(settle), limits_(limits) {}

std::string ScriptedPlay::Name(std::size_t i) const {
    const Swap& s = swaps_[i];
    return "move " + std::to_string(i + 1) + " (" + std::to_string(s.x1) + "," + std::to_string(s.y1) + "," +
           std::to_string(s.x2) + "," + std::to_string(s.y2) + ")";
}

void ScriptedPlay::Finish(engine::Engine& e, Stop stop, std::string message) {
    stop_ = stop;
    message_ = std::move(message);
    endedAt_ = e.time.time;
}

void ScriptedPlay::BeforeFrame(engine::Engine& e) {
    if (done()) return;
    game::MyGrid* grid = BoardOf(e);
    if (!grid) {
        Finish(e, Stop::NoBoard, "the loaded scene has no board to play on");
        return;
    }
    game::LevelManager* level = grid->levelManager();
    const double now = e.time.time;

    switch (step_) {
        case Step::Check:
            // The board knows its size once its level is read, which happens as the scene loads.
            for (std::size_t i = 0; i < swaps_.size(); ++i) {
                const Swap& s = swaps_[i];
                for (auto [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
                    const std::string cell = "(" + std::to_string(x) + "," + std::to_string(y) + ")";
                    if (!grid->Pieces.InRange(x, y) || x >= grid->xDim || y >= grid->yDim) {
                        Finish(e, Stop::BadSwap,
                               Name(i) + ": cell " + cell + " is off the board, which is " +
                                   std::to_string(grid->xDim) + " wide and " + std::to_string(grid->yDim) +
                                   " high (x 0 to " + std::to_string(grid->xDim - 1) + ", y 0 to " +
                                   std::to_string(grid->yDim - 1) + ")");
                        return;
                    }
                    if (grid->IsPieceDeleted(x, y)) {
                        Finish(e, Stop::BadSwap,
                               Name(i) + ": cell " + cell + " is a deleted cell of this level");
                        return;
                    }
                }
            }
            step_ = Step::WaitForInput;
            waitStarted_ = now;
            [[fallthrough]];

        case Step::WaitForInput: {
            // Tested before the level's end, so a last swap that wins or loses counts as a
            // finished script and not as LevelEnded.
            if (next_ == swaps_.size()) {
                if (!settle_) {
                    Finish(e, Stop::Finished);
                    return;
                }
                step_ = Step::Settling;
                waitStarted_ = now;
                restSince_ = -1;
                // Settling looks at the board in this frame too; that step does not call back in,
                // so the recursion ends there.
                BeforeFrame(e);
                return;
            }
            if (level && (level->AllGoalsComplete() || level->lose)) {
                Finish(e, Stop::LevelEnded,
                       std::string("the level was ") + (level->lose ? "lost" : "won") + " before " +
                           Name(next_) + "; it and the moves after it were not played");
                return;
            }
            if (now - waitStarted_ > limits_.inputWait) {
                Finish(e, Stop::InputTimeout,
                       Name(next_) + ": the board did not take input within " + Seconds(limits_.inputWait) +
                           " s of game time");
                return;
            }
            const Swap& s = swaps_[next_];
            // One frame of movement or closed input throws away the still time gathered so far:
            // still from 10.0 s but moving at 10.2 s, a board is counted again from when it next
            // stops.
            if (!grid->GamePlayEnable || grid->isFilling || !AtRest(*grid)) {
                restSince_ = -1;
                break;
            }
            if (restSince_ < 0) restSince_ = now;
            // Frame times added up in floating point can land a hair under the limit, such as
            // 0.2999999999, and without the slack the press would come a frame late.
            if (now - restSince_ < limits_.rest - 1e-9) break;
            // Remembered before the press, because the next call compares it with the piece the
            // board says was pressed.
            pressed_ = grid->Pieces(s.x1, s.y1);
            e.input.PressPointer(ScreenOf(e, *grid, s.x1, s.y1));
            step_ = Step::Pressed;
            break;
        }

        case Step::Pressed: {
            const Swap& s = swaps_[next_];
            // The engine has run one frame since the press, so the board has had its chance to
            // take it. An empty cell ends here too, as pressed_ is then null.
            if (!pressed_ || grid->pressedPiece != pressed_.get()) {
                // The pointer is let go before ending, or it would stay down after the script.
                e.input.ReleasePointer(ScreenOf(e, *grid, s.x1, s.y1));
                Finish(e, Stop::Missed,
                       Name(next_) + ": the press on cell (" + std::to_string(s.x1) + "," +
                           std::to_string(s.y1) + ") did not reach its piece" +
                           (pressed_ ? "" : " (the cell holds none)"));
                return;
            }
            e.input.MovePointer(ScreenOf(e, *grid, s.x2, s.y2));
            step_ = Step::Dragged;
            break;
        }

        case Step::Dragged: {
            const Swap& s = swaps_[next_];
            e.input.ReleasePointer(ScreenOf(e, *grid, s.x2, s.y2));
            step_ = Step::Released;
            break;
        }

        case Step::Released:
            // Counted only once the frame that handled the release has run, so played() leaves out
            // a drag still under way.
            ++next_;
            step_ = Step::WaitForInput;
            waitStarted_ = now;
            restSince_ = -1;
            BeforeFrame(e);
            return;

        case Step::Settling: {
            const bool won = level && level->AllGoalsComplete();
            const bool lost = level && level->lose;
            // What counts as rest depends on how the level stands. With play still open, zero
            // moves left is not rest: a win or a loss may still be declared, and ending now would
            // report "playing".
            bool resting;
            if (won)
                resting = !grid->gameObject().activeInHierarchy();  // the win window took the board away
            else if (lost)
                resting = !grid->isFilling;
            else
                resting =
                    grid->GamePlayEnable && !grid->isFilling && (!level || level->CurrentMoveNumber > 0);
            // PaperPlane objects are looked for separately, inactive ones too, as AtRest sees just
            // the pieces standing in cells.
            resting = resting && AtRest(*grid) && e.FindObjectsOfType<game::PaperPlane>(true).empty();
            if (!resting)
                restSince_ = -1;
            else if (restSince_ < 0)
                restSince_ = now;
            if (resting && now - restSince_ >= limits_.rest - 1e-9) {
                Finish(e, Stop::Finished);
                return;
            }
            // Comes after the rest test, so a board that completes its still time in this very
            // frame finishes normally even past the limit.
            if (now - waitStarted_ > limits_.settle)
                Finish(e, Stop::SettleTimeout,
                       "the board did not come to rest within " + Seconds(limits_.settle) +
                           " s of game time after the last move; this is the board as it was then");
            break;
        }
    }
}

std::string ScriptedPlay::Report(engine::Engine& e) {
    std::ostringstream out;
    game::MyGrid* grid = BoardOf(e);
    if (!grid) return "no board\n";
    const std::string rows = BoardText::Of(*grid);
    out << rows << "\n";
    out << "legend: " << BoardText::Legend(rows) << "\n";
    game::LevelManager* level = grid->levelManager();
    if (!level) return out.str();
    const char* result = level->AllGoalsComplete() ? "won" : level->lose ? "lost (out of moves)" : "playing";
    out << "result: " << result << "\n";
    out << "moves left: " << level->CurrentMoveNumber << " of " << level->moveNumber << "\n";
    // A count that has gone below zero is shown as zero: -2 of 10 prints "0 of 10".
    auto goal = [&](int type, int left, int total, bool complete) {
        out << GoalName(type) << " " << std::max(0, left) << " of " << total << (complete ? " (done)" : "");
    };
    out << "goals left: ";
    goal(level->Goal1Type, level->Goal1Number, level->Goal1NumberTotal, level->IsGoal1Complete);
    if (level->TwoGoals) {
        out << ", ";
        goal(level->Goal2Type, level->Goal2Number, level->Goal2NumberTotal, level->IsGoal2Complete);
    }
    out << "\n";
    return out.str();
}

}  // namespace app
