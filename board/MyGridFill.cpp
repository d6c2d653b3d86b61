#include <algorithm>

#include "board/LevelManager.h"
#include "board/LiveCells.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

namespace {
// A fill step asks this of most cells. In a position-independent build a member may be
// replaced at link time, so it is called; a function of this file is inlined.
bool Placeholder(const MyGamePiece* p) {
    return p && p->type == MyGrid::PieceType::Empty;
}
}  // namespace

bool MyGrid::IsPlaceholder(const MyGamePiece* p) {
    return Placeholder(p);
}

bool MyGrid::IsFalling(const MyGamePiece* p) const {
    return p && (p->type == PieceType::Normal || IsSpecial(p->type) || p->moveByFillBoard);
}

void MyGrid::TakeSlot(int x, int y, MyGamePiece* piece) {
    if (MyGamePiece* old = PieceAt(x, y); Placeholder(old) && old != piece) engine().Destroy(old->gameObject());
    Pieces.Set(x, y, piece);
}

void MyGrid::StartFill() {
    StartRoutine(Fill());
}

void MyGrid::FillNow() {
    StartFill();
}

engine::Routine MyGrid::Fill() {
    if (isFilling) co_return;
    BestMachIsShowing = false;
    isFilling = true;
    GamePlayEnable = false;
    ClearAroundPieces();
    co_await engine::WaitForSeconds(FillTime * 6);
    for (;;) {
        if (FillStep()) {
            co_await engine::WaitForSeconds(FillTime);
            continue;
        }
        if (ClearAllValidMatches(false)) {
            ++playCounters.cascades;
            co_await engine::WaitForSeconds(FillTime * 6);
            continue;
        }
        break;
    }
    LevelManager* lm = levelManager_.get();
    if ((!lm || !lm->lose) && canEnableGamePlayAfterFill) GamePlayEnable = true;
    isFilling = false;
}

bool MyGrid::FillStep() {
    bool result = false;
    const float fall = FillTime * 1.75f;
    // The step asks the deleted cells of every cell, some of them many times over: one flag
    // per cell, taken again only when the list changed (nothing in the step changes it).
    fillDeleted_.Refresh(*this);
    const DeletedCells& deleted = fillDeleted_;
    // The new pieces' swap test reads the colours of a copy of the board, taken at the first
    // new piece and kept up to date in every cell the step writes from then on.
    KeyedCells& keys = fillKeys_;
    bool keysTaken = false;
    auto wrote = [&keys, &keysTaken](int x, int y) {
        if (keysTaken) keys.Read(x, y);
    };
    auto newPiece = [this, &keys, &keysTaken, &deleted](int x, int y) {
        MyGamePiece* made = PieceAt(x, y);
        if (!made) return;
        if (!keysTaken) {
            keys.Take(*this, deleted);
            keysTaken = true;
        }
        if (AvailableMatch(x, y, keys)) made->SetColor2(RandomExcept(made->color));
        AvoidReadyLine(*made, x, y);
        keys.Read(x, y);
    };
    // A cell takes part only over a placeholder. The lowest one of each column (row 1 and
    // below) bounds them: the step writes a column only over a placeholder and makes new
    // placeholders only above the cell it is at, so none ever lies lower than those found here.
    std::vector<int>& lowest = fillLowest_;
    lowest.assign(static_cast<std::size_t>(std::max(0, xDim)), -1);
    for (int x = 0; x < xDim; ++x)
        for (int y = yDim - 1; y >= 1; --y)
            if (Placeholder(PieceAt(x, y)) && !deleted(x, y)) {
                lowest[static_cast<std::size_t>(x)] = y;
                break;
            }
    // Only those columns take part, in the step's order, and only from the row above the
    // lowest placeholder of them all.
    std::vector<int>& columns = fillColumns_;
    columns.clear();
    int deepest = -1;
    for (int j = 0; j < xDim; ++j) {
        const int x = inverse ? xDim - 1 - j : j;
        const int l = lowest[static_cast<std::size_t>(x)];
        if (l < 1) continue;
        columns.push_back(x);
        deepest = std::max(deepest, l);
    }
    for (int y = deepest - 1; y >= 0; --y)
        for (const int x : columns) {
            if (y + 1 > lowest[static_cast<std::size_t>(x)]) continue;
            // A deleted cell holds no placeholder the step could fill (asked second: most cells
            // hold no placeholder at all).
            MyGamePiece* below = PieceAt(x, y + 1);
            if (!Placeholder(below) || deleted(x, y + 1)) continue;
            MyGamePiece* p = PieceAt(x, y);
            const bool isDeleted = deleted(x, y);
            if (!isDeleted && IsFalling(p)) {
                // Rule A: the piece falls into the placeholder below it.
                p->Move(x, y + 1, fall);
                TakeSlot(x, y + 1, p);
                SpawnNewPiece(x, y, PieceType::Empty);
                wrote(x, y + 1);
                wrote(x, y);
                result = true;
                continue;
            }
            if (!isDeleted && !p) continue;  // a cell between two pieces neither blocks nor falls
            // Rule B: a blocking cell over a placeholder. Jumpers above pass over it, each into
            // the next placeholder further down; without one a new piece is made below it.
            bool jumped = false;
            for (int k = y - 1; k >= 0 && y > 0; --k) {
                MyGamePiece* u = deleted(x, k) ? nullptr : PieceAt(x, k);
                if (!u || u->type == PieceType::Empty || !u->moveByFillBoard) continue;
                for (int t = y + 1; t < yDim; ++t) {
                    if (deleted(x, t) || !Placeholder(PieceAt(x, t))) continue;
                    u->Move(x, t, fall);
                    TakeSlot(x, t, u);
                    SpawnNewPiece(x, k, PieceType::Empty);
                    wrote(x, t);
                    wrote(x, k);
                    jumped = true;
                    break;
                }
            }
            if (!jumped) {
                engine().Destroy(below->gameObject());
                Pieces.Set(x, y + 1, nullptr);
                SpawnNewPiece(x, y + 1, PieceType::Normal);
                wrote(x, y + 1);
                newPiece(x, y + 1);
            }
            result = true;
        }

    // The top row gets new pieces from above the board.
    auto it = PieceTemplateDict.find(PieceType::Normal);
    engine::GameObject* normal = it != PieceTemplateDict.end() ? it->second.get() : nullptr;
    for (int x = 0; x < xDim && normal; ++x) {
        if (deleted(x, 0)) continue;
        MyGamePiece* top = PieceAt(x, 0);
        if (!Placeholder(top)) continue;
        engine().Destroy(top->gameObject());
        engine::GameObject& copy = engine().Instantiate(*normal, glm::vec3(GetWorldPosition(x, -1), 0.0f),
                                                        glm::quat(1, 0, 0, 0), &gameObject());
        auto* piece = copy.GetComponent<MyGamePiece>();
        if (!piece) {
            engine().Destroy(copy);
            Pieces.Set(x, 0, nullptr);
            wrote(x, 0);
            continue;
        }
        Pieces.Set(x, 0, piece);
        piece->SubmitProperties(x, -1, this, PieceType::Normal);
        piece->Move(x, 0, fall);
        wrote(x, 0);
        newPiece(x, 0);
        result = true;
    }
    return result;
}

void MyGrid::AvoidReadyLine(MyGamePiece& made, int x, int y) {
    // Only on a level of exactly two colours: there a refill that completes lines keeps doing
    // so and may never come to rest. With more colours such cascades are part of the game and
    // are left as they are (this draws no random number, so their games do not change).
    const LevelManager* lm = levelManager_.get();
    if (!lm || made.type != PieceType::Normal) return;
    const std::vector<int>& colours = lm->availableNormalPieces;
    int first = -1, second = -1;
    for (int c : colours) {
        if (first < 0 || c == first) {
            first = c;
        } else if (second < 0 || c == second) {
            second = c;
        } else {
            return;  // a third colour
        }
    }
    if (second < 0 || GetMatch(&made, x, y).empty()) return;
    const int drawn = made.color;
    made.color = drawn == first ? second : first;
    const bool otherMatches = !GetMatch(&made, x, y).empty();
    made.color = drawn;
    if (!otherMatches) made.SetColor2(drawn == first ? second : first);
}

bool MyGrid::CheckAvailableMatch(int x, int y) {
    // Asked as a fill step asks it, of the deleted cells taken as flags and a copy of the colours.
    const DeletedCells deleted(*this);
    KeyedCells keys;
    keys.Take(*this, deleted);
    return AvailableMatch(x, y, keys);
}

bool MyGrid::AvailableMatch(int x, int y, const KeyedCells& keys) {
    MyGamePiece* p = PieceAt(x, y);
    if (!p || p->type != PieceType::Normal) return false;
    const int nx[] = {x + 1, x - 1, x, x};
    const int ny[] = {y, y, y + 1, y - 1};
    const bool inside[] = {x < xDim - 1, x > 0, y < yDim - 1, y >= 1};
    // Each swap is asked of the table as it would read with the two slots exchanged. A
    // neighbour outside the table has no slot to take the piece: the piece is then nowhere.
    for (int i = 0; i < 4; ++i) {
        if (!inside[i] || keys.Deleted(nx[i], ny[i]) || !Pieces.InRange(nx[i], ny[i])) continue;
        const int c = p->color, tx = nx[i], ty = ny[i];
        if (p->x == x && p->y == y) {
            // The runs from the neighbour stop short of the piece's own cell, which is the only
            // way to either slot of the exchange: the copy answers as it is.
            if (keys.MatchesAt(c, x, y, tx, ty)) return true;
            continue;
        }
        const ExchangedCells swapped(keys, x, y, tx, ty);
        // Every line and square through the cell has a piece of the colour right beside it, and
        // most swaps of a new piece have none: four looks settle those before the search walks.
        if (!swapped.Same(tx - 1, ty, c) && !swapped.Same(tx + 1, ty, c) && !swapped.Same(tx, ty - 1, c) &&
            !swapped.Same(tx, ty + 1, c))
            continue;
        if (MatchSearch::Match(swapped, c, p->x, p->y, tx, ty, searchScratch_)) return true;
    }
    return false;
}

}  // namespace game
