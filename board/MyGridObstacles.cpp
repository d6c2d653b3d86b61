#include <algorithm>

#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"

namespace game {

void MyGrid::ClearAroundPieces() { ClearAroundPieces(nullptr); }

void MyGrid::ClearAroundPieces(std::vector<MatchView::Cell>* changed) {
    if (completeList.empty()) return;
    std::vector<MyGamePiece*> targets;
    // The deleted cells as flags, kept while the list is unchanged: most calls ask a dozen cells.
    aroundDeleted_.Refresh(*this);
    // The orthogonal neighbours, left column first, as a sweep of the 3 x 3 block meets them.
    static constexpr int kSides[4][2] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
    for (const engine::Ref<MyGamePiece>& cleared : completeList) {
        const MyGamePiece* c = cleared.get();
        if (!c) continue;
        const int cx = c->x, cy = c->y;
        for (const auto& side : kSides) {
            const int i = cx + side[0], j = cy + side[1];
            if (i < 0 || j < 0 || i >= xDim || j >= yDim || aroundDeleted_(i, j)) continue;
            MyGamePiece* p = PieceAt(i, j);
            if (!p || !p->clearByMatch) continue;
            if (std::find(targets.begin(), targets.end(), p) != targets.end()) continue;
            targets.push_back(p);
        }
    }
    for (MyGamePiece* t : targets) {
        if (t->currentStep <= 0) {
            PlayOnce(t->stepAudio);
            const int tx = t->x, ty = t->y;
            engine().Destroy(t->gameObject());
            SpawnNewPiece(tx, ty, PieceType::Empty);
            if (changed) changed->push_back({tx, ty});
        } else {
            t->DecreaseStep();
        }
    }
    completeList.clear();
}

namespace {
// Whether a destroyed piece counts towards a goal of this type: its colour, or one of its family.
[[gnu::always_inline]] inline bool CountsFor(const MyGamePiece& piece, int goal) {
    const std::vector<int>& family = piece.myFamilyColors;
    return piece.color == goal || (!family.empty() && std::find(family.begin(), family.end(), goal) != family.end());
}

// One piece less to go of a goal with some still to go; the label and the goal's end follow.
// Called for few of the destroyed pieces, so kept out of the way of the test that most end at.
[[gnu::noinline]] void CountOneOff(LevelManager& lm, int& number, const engine::Ref<engine::Text>& label, int which) {
    number -= 1;
    if (number <= 0) number = 0;
    if (engine::Text* t = label.get()) t->text = std::to_string(number);
    if (number == 0) lm.GoalIsComplete(which);
}
}  // namespace

void MyGrid::CountDestroyedPiece(MyGamePiece& piece) {
    // Pieces of an earlier build of the board, or of a board being torn down, count for nothing.
    if (!running_ || piece.boardBuild != build_ || gameObject().IsDestroyRequested()) return;
    if (LevelManager* lm = levelManager_.get(); lm && !isClearedByDeadLock) {
        if (lm->Goal1Number > 0 && CountsFor(piece, lm->Goal1Type))
            CountOneOff(*lm, lm->Goal1Number, lm->Goal1Counter, 1);
        if (lm->TwoGoals && lm->Goal2Number > 0 && CountsFor(piece, lm->Goal2Type))
            CountOneOff(*lm, lm->Goal2Number, lm->Goal2Counter, 2);
    }
    // A paper plane's target destroyed in its cell is a target no more.
    if (paperPlaneTargets.empty()) return;
    MyGamePiece* standing = PieceAt(piece.x, piece.y);
    if (!standing) return;
    auto it = std::find_if(paperPlaneTargets.begin(), paperPlaneTargets.end(),
                           [standing](const auto& e) { return e.first == standing; });
    if (it != paperPlaneTargets.end()) paperPlaneTargets.erase(it);
}

}  // namespace game
