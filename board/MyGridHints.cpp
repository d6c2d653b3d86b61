#include <algorithm>

#include "board/LiveCells.h"
#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"

namespace game {

namespace {

// The hint background of a piece of each colour; the alpha is the authored 1/255, the hint
// animations bring the background up from there.
constexpr float kTintAlpha = 1.0f / 255.0f;
constexpr engine::Color kHelpTints[] = {
    {255 / 255.0f, 218 / 255.0f, 120 / 255.0f, kTintAlpha},
    {255 / 255.0f, 164 / 255.0f, 159 / 255.0f, kTintAlpha},
    {255 / 255.0f, 128 / 255.0f, 244 / 255.0f, kTintAlpha},
    {180 / 255.0f, 177 / 255.0f, 255 / 255.0f, kTintAlpha},
    {143 / 255.0f, 255 / 255.0f, 135 / 255.0f, kTintAlpha},
};

engine::SpriteRenderer* HelpBackground(MyGamePiece& piece) {
    engine::GameObject* child = piece.gameObject().Find("Background For Help");
    return child ? child->GetComponent<engine::SpriteRenderer>() : nullptr;
}

// The neighbour cell of a move in direction `kind`.
bool Step(int kind, int& dx, int& dy) {
    dx = kind == 1 ? 1 : kind == 2 ? -1 : 0;
    dy = kind == 3 ? 1 : kind == 4 ? -1 : 0;
    return kind >= 1 && kind <= 4;
}

}  // namespace

MyGamePiece* MyGrid::CheckAvailableSpecialPiece() const {
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (p && IsSpecial(p->type)) return p;
        }
    return nullptr;
}

std::vector<MyGamePiece*> MyGrid::FindAvailableMatches(int x, int y, int kind) {
    int dx = 0, dy = 0;
    if (!Step(kind, dx, dy)) return {};
    const int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= xDim || ny >= yDim || IsPieceDeleted(nx, ny)) return {};
    MyGamePiece* other = PieceAt(nx, ny);
    if (!other || other->type != PieceType::Normal) return {};
    return GetMatchForHelp(PieceAt(x, y), nx, ny, kind);
}

std::vector<MyGamePiece*> MyGrid::GetMatchForHelp(const MyGamePiece* piece, int newX, int newY, int Type) {
    int dx = 0, dy = 0;
    if (!piece || !Step(Type, dx, dy)) return {};
    std::vector<MyGamePiece*> match;
    if (!MatchSearch::HelpMatch(LiveCells(*this), const_cast<MyGamePiece*>(piece), piece->color, newX, newY, dx,
                                dy, match))
        return {};
    return match;
}

bool MyGrid::FindBestMatch() {
    // Inner lists are kept for their capacity: the search runs on every idle period.
    // The search asks four moves of every normal piece of a board it does not change: it reads
    // a compact copy of the board (the same answers as FindAvailableMatches on the table).
    std::size_t found = 0;
    MatchDirections.clear();
    MatchView& view = matchView_;
    view.Take(*this);
    std::vector<MyGamePiece*>& match = searchScratch_;
    view.ForEachMoveThatMayMatch([&](int x, int y, int direction, int colour) {
        int dx = 0, dy = 0;
        Step(direction, dx, dy);
        if (!MatchSearch::HelpMatch(view, view.At(x, y), colour, x + dx, y + dy, dx, dy, match)) return;
        if (found == candidates_.size()) candidates_.emplace_back();
        candidates_[found++].assign(match.begin(), match.end());
        MatchDirections.push_back(direction);
    });
    candidates_.resize(found);
    // Only the best list is kept as references (see Matches); the others stay empty.
    for (auto& list : Matches) list.clear();
    Matches.resize(found);

    if (Matches.empty()) {
        if (MyGamePiece* special = CheckAvailableSpecialPiece()) {
            special->ShowBackgroundForHelp(0);
            return true;
        }
        // The same pieces ClearAllPieces takes in its reshuffle mode.
        std::vector<engine::Ref<MyGamePiece>> removed;
        const DeletedCells deleted(*this);
        for (int x = 0; x < xDim; ++x)
            for (int y = 0; y < yDim; ++y) {
                if (deleted(x, y)) continue;
                MyGamePiece* p = PieceAt(x, y);
                if (p && p->clearByResetBoard && p->type == PieceType::Normal) removed.emplace_back(p);
            }
        isClearedByDeadLock = true;
        ClearAllPieces();
        isClearedByDeadLock = false;
        StartRoutine(KeepDeadLockRemovalsOutOfGoals(std::move(removed)));
        return false;
    }

    BestMatchNumber = -1;
    BestMatchElementsCount = -1;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        const int size = static_cast<int>(candidates_[i].size());
        if (size >= BestMatchElementsCount) {
            BestMatchNumber = static_cast<int>(i);
            BestMatchElementsCount = size;
        }
    }
    auto& best = Matches[static_cast<std::size_t>(BestMatchNumber)];
    const auto& bestFound = candidates_[static_cast<std::size_t>(BestMatchNumber)];
    best.assign(bestFound.begin(), bestFound.end());
    for (std::size_t i = 1; i < best.size(); ++i) {
        MyGamePiece* p = best[i].get();
        if (!p) continue;
        if (p->color >= 0 && p->color < static_cast<int>(std::size(kHelpTints)))
            if (engine::SpriteRenderer* bg = HelpBackground(*p)) bg->color = kHelpTints[p->color];
        p->ShowBackgroundForHelp(0);
    }
    if (MyGamePiece* mover = best.front().get(); mover && !IsPieceDeleted(mover->x, mover->y)) {
        if (engine::SpriteRenderer* bg = HelpBackground(*mover)) bg->color = engine::Color(1, 1, 1, 1);
        mover->ShowBackgroundForHelp(MatchDirections[static_cast<std::size_t>(BestMatchNumber)]);
    }
    return true;
}

engine::Routine MyGrid::KeepDeadLockRemovalsOutOfGoals(std::vector<engine::Ref<MyGamePiece>> removed) {
    // Goals are counted when a piece's object is destroyed, at the very end of a frame; the
    // flag stands only over the destruction of a frame that takes one of these pieces.
    for (;;) {
        co_await engine::WaitForEndOfFrame{};
        bool dying = false, left = false;
        for (const auto& r : removed)
            if (MyGamePiece* p = r.get()) {
                left = true;
                if (p->gameObject().IsDestroyRequested()) dying = true;
            }
        isClearedByDeadLock = dying;
        if (!left) co_return;
        co_await engine::NextFrame{};
        isClearedByDeadLock = false;
    }
}

}  // namespace game
