#include <algorithm>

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
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (IsPieceDeleted(x, y)) continue;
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
    MyGamePiece* standing = PieceAt(newX, newY);
    if (!standing) return {};
    const int color = piece->color;
    auto same = [&](int x, int y) -> MyGamePiece* {
        if (x < 0 || y < 0 || x >= xDim || y >= yDim || IsPieceDeleted(x, y)) return nullptr;
        MyGamePiece* p = PieceAt(x, y);
        return p && p->type == PieceType::Normal && p->color == color ? p : nullptr;
    };
    auto run = [&](std::vector<MyGamePiece*>& into, int x, int y, int sx, int sy) {
        for (x += sx, y += sy;; x += sx, y += sy) {
            MyGamePiece* p = same(x, y);
            if (!p) return;
            into.push_back(p);
        }
    };
    // Scratch lists: the search asks this four times for every normal piece.
    std::vector<MyGamePiece*>& line = helpLine_;
    std::vector<MyGamePiece*>& cross = helpCross_;
    line.assign(1, standing);
    cross.clear();
    // Only ahead of the move: behind it stands the moving piece's old cell.
    run(line, newX, newY, dx, dy);
    for (const MyGamePiece* p : line) {
        if (dx != 0) {
            run(cross, p->x, newY, 0, -1);
            run(cross, p->x, newY, 0, 1);
        } else {
            run(cross, p->x, p->y, -1, 0);
            run(cross, p->x, p->y, 1, 0);
        }
    }
    line[0] = const_cast<MyGamePiece*>(piece);
    // The two lists never share a piece (the cross runs lie off the move's line, and the
    // moving piece's old cell is behind the move), so the sizes decide before anything is
    // built: most asks are refused and cost no allocation.
    const std::size_t pn = line.size(), qn = cross.size(), r = pn + qn;
    if (!(r > 3 || pn >= 3 || qn >= 3 || (r == 3 && qn == 2))) return {};
    std::vector<MyGamePiece*> result;
    result.reserve(r);
    for (auto* list : {&line, &cross})
        for (MyGamePiece* p : *list)
            if (std::find(result.begin(), result.end(), p) == result.end()) result.push_back(p);
    return result;
}

bool MyGrid::FindBestMatch() {
    // Inner lists are kept for their capacity: the search runs on every idle period.
    std::size_t found = 0;
    MatchDirections.clear();
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (IsPieceDeleted(x, y)) continue;
            const MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal) continue;
            for (int direction = 1; direction <= 4; ++direction) {
                std::vector<MyGamePiece*> match = FindAvailableMatches(x, y, direction);
                if (match.empty()) continue;
                if (found == Matches.size()) Matches.emplace_back();
                auto& into = Matches[found++];
                into.assign(match.begin(), match.end());
                MatchDirections.push_back(direction);
            }
        }
    Matches.resize(found);

    if (Matches.empty()) {
        if (MyGamePiece* special = CheckAvailableSpecialPiece()) {
            special->ShowBackgroundForHelp(0);
            return true;
        }
        // The same pieces ClearAllPieces takes in its reshuffle mode.
        std::vector<engine::Ref<MyGamePiece>> removed;
        for (int x = 0; x < xDim; ++x)
            for (int y = 0; y < yDim; ++y) {
                if (IsPieceDeleted(x, y)) continue;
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
    for (std::size_t i = 0; i < Matches.size(); ++i) {
        const int size = static_cast<int>(Matches[i].size());
        if (size >= BestMatchElementsCount) {
            BestMatchNumber = static_cast<int>(i);
            BestMatchElementsCount = size;
        }
    }
    const auto& best = Matches[static_cast<std::size_t>(BestMatchNumber)];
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
