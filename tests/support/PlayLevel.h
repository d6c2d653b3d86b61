#pragma once

#include <functional>

#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "story/TutorialEvent.h"
#include "tools/autoplay/Autoplay.h"

namespace testing_support {

// Plays the level on show to a win as a player does: while the level's tutorial runs, presses
// what it waits a press on and makes the gesture its pointer shows; otherwise (and when the
// tutorial shows nothing for two seconds) plays the swap the idle hint shows. `step` runs one
// frame. False when the level is not won within its moves (and a few more), or a move does not
// settle.
inline bool PlayLevelToAWin(engine::Engine& e, const std::function<void()>& step) {
    game::MyGrid* grid = e.FindObjectOfType<game::MyGrid>(true);
    game::LevelManager* level = grid ? grid->levelManager() : nullptr;
    if (!level) return false;
    auto open = [&] { return grid->GamePlayEnable && grid->canEnableGamePlayAfterFill && !grid->isFilling; };
    auto runFor = [&](double seconds, const std::function<bool()>& done) {
        const double until = e.time.time + seconds;
        while (e.time.time < until) {
            if (done()) return true;
            step();
        }
        return done();
    };
    if (!runFor(30, open)) return false;
    double waitedForPointer = 0;
    for (int moves = 0, turns = 0; !level->AllGoalsComplete(); ++turns) {
        if (moves > level->moveNumber + 5 || turns > 600) return false;
        game::MyGamePiece* from = nullptr;
        game::MyGamePiece* to = nullptr;
        bool doubleTap = false;
        if (auto* tutorial = e.FindObjectOfType<game::TutorialEvent>()) {
            if (engine::GameObject* press = tutorial->PressControl()) {
                if (auto* button = press->GetComponent<engine::Button>()) button->Click();
                runFor(0.25, [] { return false; });
                continue;
            }
            const auto pointed = autoplay::PointedGesture(e, *grid, *tutorial);
            if (pointed && autoplay::Touchable(pointed->from) && (!pointed->to || autoplay::Touchable(pointed->to))) {
                from = pointed->from;
                to = pointed->to;
                doubleTap = !to;
            } else if (waitedForPointer < 2) {
                waitedForPointer += 0.25;
                runFor(0.25, [] { return false; });
                continue;
            }
        }
        waitedForPointer = 0;
        if (!from) {
            if (!grid->FindBestMatch() || grid->BestMatchNumber < 0) return false;
            const auto& best = grid->Matches[static_cast<std::size_t>(grid->BestMatchNumber)];
            const int direction = grid->MatchDirections[static_cast<std::size_t>(grid->BestMatchNumber)];
            from = best.empty() ? nullptr : best.front().get();
            if (!from) return false;
            const int dx = direction == 1 ? 1 : direction == 2 ? -1 : 0;
            const int dy = direction == 3 ? 1 : direction == 4 ? -1 : 0;
            const int tx = from->X() + dx, ty = from->Y() + dy;
            if (tx < 0 || ty < 0 || tx >= grid->xDim || ty >= grid->yDim) return false;
            to = grid->Pieces(tx, ty);
            if (!to) return false;
        }
        const double movedAt = e.time.time;
        for (int tap = 0; tap < (doubleTap ? 2 : 1); ++tap) {
            grid->PressPiece(from);
            grid->EnterPiece(doubleTap ? from : to);
            grid->ReleasePiece(doubleTap ? from : to);
        }
        ++moves;
        // Settled once input has closed and opened again (a refused swap: half a second).
        bool closed = false;
        if (!runFor(60, [&] {
                if (level->AllGoalsComplete()) return true;
                if (!open()) {
                    closed = true;
                    return false;
                }
                return closed || e.time.time - movedAt >= 0.5;
            }))
            return false;
    }
    return true;
}

}  // namespace testing_support
