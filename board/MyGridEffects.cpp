/*
 * Clears rows, columns, areas and colours, flies paper planes and mixes two swapped special
 * pieces. The row, column and bomb routines hit cells through HitByEffect, which damages ordinary
 * pieces and queues special ones in specialPieces; DoOperations then sets off the queue one by one
 * and starts a fill. A plane reserves its target in paperPlaneTargets, and ClearPaperplaneTarget
 * applies its landing. The routines switch GamePlayEnable off, and the closing fill switches it on
 * again unless the level is lost or canEnableGamePlayAfterFill holds it back.
 */
#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/MySpecialPiece.h"
#include "board/PaperPlane.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

// What special pieces do when they go off, alone and swapped together.

void MyGrid::HitStage(MyGamePiece& piece) {
    // A piece with steps left loses a step and stays; one at step 0, or without steps, is cleared.
    if (!piece.steps.empty() && piece.currentStep > 0)
        piece.DecreaseStep();
    else
        piece.Clear(true);
}

void MyGrid::HitByEffect(int x, int y) {
    // Lets callers pass cells beyond the edge, as Bomb does near a border.
    if (!IsPresent(x, y)) return;
    MyGamePiece* p = PieceAt(x, y);
    if (!p || IsPlaceholder(p) || specialPieceToIgnore == p) return;
    // A special piece waits for the chain to set it off.
    if (dynamic_cast<MySpecialPiece*>(p)) {
        // A piece hit by both a row and a column can be queued twice; DoOperations skips the
        // second entry through its selected flag.
        specialPieces.emplace_back(p);
        return;
    }
    HitStage(*p);
}

// Plays only the sound and explosion found on the kind's template; no cell changes. A kind without
// a template, or whose template has no MySpecialPiece, shows nothing.
void MyGrid::ShowEffectOf(PieceType kind, int x, int y) {
    auto it = PieceTemplateDict.find(kind);
    engine::GameObject* tmpl = it != PieceTemplateDict.end() ? it->second.get() : nullptr;
    auto* special = tmpl ? tmpl->GetComponent<MySpecialPiece>() : nullptr;
    if (!special) return;
    PlayOnce(special->DestroyAudio);
    if (engine::GameObject* e = special->Explosion.get())
        engine().Instantiate(*e, glm::vec3(GetWorldPositionForParticels(x, y), 0.0f), glm::quat(1, 0, 0, 0),
                             &gameObject());
}

engine::Routine MyGrid::ClearRow(int Row) {
    // The short wait lets the caller finish first: CombineSpecialPieces starts this routine and
    // only then clears the two swapped pieces, which must be gone before the row is hit.
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    // The wide cross may ask for row -1 or yDim. Such a row hits nothing, but the chain and the
    // fill still follow.
    if (Row >= 0 && Row < yDim)
        for (int x = 0; x < xDim; ++x) HitByEffect(x, Row);
    specialPieceToIgnore.reset();
    StartRoutine(DoOperations());
}

engine::Routine MyGrid::ClearColumn(int Column) {
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    if (Column >= 0 && Column < xDim)
        for (int y = 0; y < yDim; ++y) HitByEffect(Column, y);
    // The exemption lasts for one effect only; left set, it would shield that piece from later
    // hits too.
    specialPieceToIgnore.reset();
    StartRoutine(DoOperations());
}

engine::Routine MyGrid::Bomb(int x, int y) {
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    // The cells within two steps form a diamond of 13: the centre, 4 at distance 1 and 8 at
    // distance 2. The cell at x + 2, y + 1 has distance 3 and is spared.
    for (int row = y - 2; row <= y + 2; ++row)
        for (int col = x - 2; col <= x + 2; ++col)
            if (std::abs(col - x) + std::abs(row - y) <= 2) HitByEffect(col, row);
    specialPieceToIgnore.reset();
    StartRoutine(DoOperations());
}

engine::Routine MyGrid::ClearColor(int color) {
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (p && p->type == PieceType::Normal && p->color == color) HitStage(*p);
        }
    // Only normal pieces were hit, so this routine queued no special piece and can go straight to
    // the fill.
    StartFill();
}

// Turns each normal piece of one random colour into the given kind, then sets them all off
// together through the queue.
engine::Routine MyGrid::ClearColorWithSpecial(PieceType type) {
    const int colour = RandomExcept(-1);
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || p->type != PieceType::Normal || p->color != colour) continue;
            // The piece is removed directly instead of through Clear, and its slot is emptied
            // before the replacement is spawned there.
            engine().Destroy(p->gameObject());
            Pieces.Set(x, y, nullptr);
            PieceType kind = type;
            if (type == PieceType::Clear_Column || type == PieceType::Clear_Row) {
                // The counter runs on from piece to piece, so stripes alternate: an even value
                // gives a row piece, the next one a column piece.
                kind = b % 2 == 0 ? PieceType::Clear_Row : PieceType::Clear_Column;
                ++b;
            }
            if (MyGamePiece* made = SpawnNewPiece(x, y, kind)) specialPieces.emplace_back(made);
            // Pieces change one after another; ten of them take about a second. The board is read
            // again after each wait, so a cell that changed meanwhile is judged as it then stands.
            co_await engine::WaitForSeconds(0.1);
        }
    StartRoutine(DoOperations());
}

engine::Routine MyGrid::DoOperations() {
    // The list may grow while the chain waits, so its length is read at every step.
    for (std::size_t i = 0; i < specialPieces.size(); ++i) {
        auto* s = dynamic_cast<MySpecialPiece*>(specialPieces[i].get());
        if (!s || s->selected || s->IsDestroyRequested() || s->gameObject().IsDestroyRequested()) continue;
        s->DoOperation();
        // Marked before the wait, because several of these routines can run over the same list at
        // once and must not set a piece off twice.
        s->selected = true;
        co_await engine::WaitForSeconds(0.2);
    }
    specialPieces.clear();
    StartFill();
}

// The caller sets isClearedByDeadLock first. When true, only normal pieces are cleared; when
// false, every piece that allows it takes a hit, and special pieces are hit directly instead of
// being queued.
void MyGrid::ClearAllPieces() {
    PlayOnce(ClearAllPieceAudio);
    // The board's own animator, when it has one, shakes it for a clear the player set off (not
    // for the quiet reshuffle of a board without moves).
    if (!isClearedByDeadLock)
        if (auto* animator = GetComponent<engine::Animator>()) animator->Play(kBoardClearState);
    const DeletedCells deleted(*this);
    for (int x = 0; x < xDim; ++x)
        for (int y = 0; y < yDim; ++y) {
            if (deleted(x, y)) continue;
            MyGamePiece* p = PieceAt(x, y);
            if (!p || !p->clearByResetBoard) continue;
            if (isClearedByDeadLock) {
                if (p->type == PieceType::Normal) p->Clear(true);
            } else {
                HitStage(*p);
            }
        }
    StartFill();
}

// --- Paper plane --------------------------------------------------------------------------

engine::Routine MyGrid::PaperPlane(int x, int y) {
    co_await engine::WaitForSeconds(0.05);
    GamePlayEnable = false;
    // Refills while the plane flies must not open input; its arrival allows it again.
    canEnableGamePlayAfterFill = false;
    if (MyGamePiece* p = PieceAt(x, y)) p->Clear(true);
    // If a piece still stands in the cell after Clear, it is noted in completeList, once only.
    if (MyGamePiece* standing = PieceAt(x, y))
        if (std::find(completeList.begin(), completeList.end(), standing) == completeList.end())
            completeList.emplace_back(standing);
    StartFill();
    target = SelectTargetForPaperPlane(x, y);
    // Copied at once, since the next plane to choose a target overwrites these members.
    const int tx = paperPlaneTargetX, ty = paperPlaneTargetY;
    engine::GameObject* tmpl = paperplanePragmatic.get();
    if (!tmpl) {
        // Without its template the plane cannot fly; it lands at once so play is not held off.
        ClearPaperplaneTarget(tx, ty, target);
        co_return;
    }
    engine::GameObject& plane =
        engine().Instantiate(*tmpl, glm::vec3(GetWorldPosition(x, y), 0.0f),
                             glm::angleAxis(-glm::pi<float>() / 4.0f, glm::vec3(0, 0, 1)), &gameObject());
    paperplanePM = &plane;
    if (auto* look = plane.GetComponent<MyGamePiece>()) look->SubmitProperties(x, y, this, PieceType::PaperPlane);
    auto* flight = plane.GetComponent<game::PaperPlane>();
    if (!flight) {
        engine().Destroy(plane);
        ClearPaperplaneTarget(tx, ty, target);
        co_return;
    }
    flight->SubmitProperties(x, y, tx, ty, this);
    flight->start = GetWorldPosition(x, y);
    flight->end = GetWorldPositionForParticels(tx, ty);
    flight->endOnGridX = tx;
    flight->endOnGridY = ty;
    // Enabled last, when its start, end and grid target are all set.
    flight->SetEnabled(true);
}

// Prefers a random piece that serves an unfinished goal, else tries random cells. It stores the
// cell in paperPlaneTargetX and paperPlaneTargetY and counts the plane against the chosen piece.
MyGamePiece* MyGrid::SelectTargetForPaperPlane(int x, int y) {
    auto roomFor = [this](const MyGamePiece* p) {
        auto it = std::find_if(paperPlaneTargets.begin(), paperPlaneTargets.end(),
                               [p](const auto& e) { return e.first == p; });
        // Keeps planes from crowding one piece. With 3 steps and 2 planes counted, 1 is left and
        // another may come; with 3 counted, none may. A piece without steps takes a single plane,
        // as 0 - 1 is below zero.
        return it == paperPlaneTargets.end() || static_cast<int>(p->steps.size()) - it->second > 0;
    };
    const LevelManager* lm = levelManager_.get();
    auto serves = [](const MyGamePiece* p, int goal) {
        return p->color == goal ||
               std::find(p->myFamilyColors.begin(), p->myFamilyColors.end(), goal) != p->myFamilyColors.end();
    };
    suitablePieces.clear();
    const DeletedCells deleted(*this);
    for (int i = 0; i < xDim; ++i)
        for (int j = 0; j < yDim; ++j) {
            if (deleted(i, j)) continue;
            MyGamePiece* p = PieceAt(i, j);
            if (!p || !lm) continue;
            const bool open = (!lm->IsGoal1Complete && serves(p, lm->Goal1Type)) ||
                              (lm->TwoGoals && !lm->IsGoal2Complete && serves(p, lm->Goal2Type));
            if (open && roomFor(p)) suitablePieces.emplace_back(p);
        }
    int tx = -1, ty = -1;
    if (!suitablePieces.empty()) {
        const MyGamePiece* c = suitablePieces[static_cast<std::size_t>(
                                                  engine().random.Range(0, static_cast<int>(suitablePieces.size())))]
                                   .get();
        tx = c->x;
        ty = c->y;
    } else {
        // The number of tries is bounded so that a board with no suitable cell cannot loop
        // forever; the last cell drawn is then kept.
        for (int n = 0; n < xDim * yDim; ++n) {
            tx = engine().random.Range(0, xDim - 1);
            ty = engine().random.Range(0, yDim - 1);
            if (tx == x || ty == y || deleted(tx, ty)) continue;
            const MyGamePiece* p = PieceAt(tx, ty);
            if (p && !IsPlaceholder(p) && roomFor(p)) break;
        }
    }
    paperPlaneTargetX = tx;
    paperPlaneTargetY = ty;
    MyGamePiece* chosen = PieceAt(tx, ty);
    // A placeholder is no piece: nothing to register, the plane lands on whatever comes.
    if (!chosen || IsPlaceholder(chosen)) return nullptr;
    auto it = std::find_if(paperPlaneTargets.begin(), paperPlaneTargets.end(),
                           [chosen](const auto& e) { return e.first == chosen; });
    if (it == paperPlaneTargets.end())
        paperPlaneTargets.emplace_back(chosen, 1);
    else if (roomFor(chosen))
        it->second += 1;
    return chosen;
}

// Applies the hit to whatever stands in the landing cell now, which need not be the piece chosen
// at launch; originalTarget serves only to correct the plane count.
void MyGrid::ClearPaperplaneTarget(int x, int y, engine::Ref<MyGamePiece> originalTarget) {
    PlayOnce(PaperPlaneHitAudio);
    MyGamePiece* p = IsPresent(x, y) ? PieceAt(x, y) : nullptr;
    if (p && IsPlaceholder(p)) p = nullptr;
    if (IsSpecial(partnerPiece)) {
        const PieceType carried = partnerPiece;
        if (p) {
            if (dynamic_cast<MySpecialPiece*>(p)) {
                specialPieces.emplace_back(p);
            } else if (p->currentStep <= 0) {
                PlayOnce(p->stepAudio);
                p->Clear(true);
                // The cell must be empty before the carried special piece is spawned in it and set
                // off.
                if (MyGamePiece* standing = PieceAt(x, y)) {
                    engine().Destroy(standing->gameObject());
                    Pieces.Set(x, y, nullptr);
                }
                if (auto* made = dynamic_cast<MySpecialPiece*>(SpawnNewPiece(x, y, carried))) made->DoOperation();
            } else {
                // This piece survives the hit and keeps its cell, so the carried piece cannot be
                // spawned there; its effect is shown and its routine started directly.
                p->DecreaseStep();
                ShowEffectOf(carried, x, y);
                if (carried == PieceType::Clear_Column) StartRoutine(ClearColumn(x));
                if (carried == PieceType::Clear_Row) StartRoutine(ClearRow(y));
                if (carried == PieceType::Bomb) StartRoutine(Bomb(x, y));
            }
        }
        // Used up even when the cell held no piece, so the next plane does not carry it again.
        partnerPiece = PieceType::Normal;
    } else if (p) {
        if (dynamic_cast<MySpecialPiece*>(p)) {
            specialPieces.emplace_back(p);
        } else if (p->currentStep <= 0) {
            PlayOnce(p->stepAudio);
            p->Clear(true);
        } else {
            p->DecreaseStep();
        }
    }
    MyGamePiece* original = originalTarget.get();
    // When the chosen piece no longer stands in the landing cell, the plane did not hit it, and
    // its reservation is given back.
    if (original && original != PieceAt(x, y)) {
        auto it = std::find_if(paperPlaneTargets.begin(), paperPlaneTargets.end(),
                               [original](const auto& e) { return e.first == original; });
        if (it != paperPlaneTargets.end()) it->second -= 1;
    }
    // Set before StartFill, which does nothing if a fill is already running; that fill reads the
    // flag only at its end and can still open input.
    canEnableGamePlayAfterFill = true;
    StartFill();
    StartRoutine(DoOperations());
}

// --- Two special pieces swapped --------------------------------------------------------------

void MyGrid::CombineSpecialPieces(MyGamePiece* first, MyGamePiece* second) {
    auto* s1 = dynamic_cast<MySpecialPiece*>(first);
    auto* s2 = dynamic_cast<MySpecialPiece*>(second);
    if (!s1 || !s2) return;
    // Types and cell are taken before any branch clears the pieces.
    const PieceType a = first->type, c = second->type;
    const int dx = first->x, dy = first->y;
    auto stripe = [](PieceType t) { return t == PieceType::Clear_Column || t == PieceType::Clear_Row; };

    if (a == PieceType::Lighting && c == PieceType::Lighting) {
        isClearedByDeadLock = false;
        ClearAllPieces();
    } else if (a == PieceType::Lighting || c == PieceType::Lighting) {
        const PieceType other = a == PieceType::Lighting ? c : a;
        first->Clear(true);
        second->Clear(true);
        StartRoutine(ClearColorWithSpecial(other));
    } else if (a == PieceType::PaperPlane && c == PieceType::PaperPlane) {
        s1->DoOperation();
        s2->DoOperation();
        // This plane comes on top of the two pieces' own operations, and doublePlane adds one more
        // from the same cell.
        StartRoutine(PaperPlane(dx, dy));
        if (doublePlane) StartRoutine(PaperPlane(dx, dy));
    } else if (a == PieceType::PaperPlane || c == PieceType::PaperPlane) {
        MySpecialPiece* plane = a == PieceType::PaperPlane ? s1 : s2;
        MySpecialPiece* other = a == PieceType::PaperPlane ? s2 : s1;
        // Must be set before the plane goes off, as the landing reads it. The other piece is
        // merely cleared here; its effect happens where the plane lands.
        partnerPiece = other->type;
        plane->DoOperation();
        other->Clear(true);
    } else if (a == PieceType::Bomb && c == PieceType::Bomb) {
        s1->DoOperation();
        s2->DoOperation();
    } else if (stripe(a) && stripe(c)) {
        StartRoutine(ClearColumn(dx));
        StartRoutine(ClearRow(dy));
        ShowEffectOf(a, dx, dy);
        ShowEffectOf(c, dx, dy);
        first->Clear(true);
        second->Clear(true);
    } else {
        // A bomb with a row or column piece: the wide cross.
        StartRoutine(ClearRow(dy));
        // Three rows and three columns are hit. From column 4, row 0 these are rows -1 to 1 and
        // columns 3 to 5, and row -1 hits nothing.
        StartRoutine(ClearRow(dy - 1));
        StartRoutine(ClearRow(dy + 1));
        StartRoutine(ClearColumn(dx));
        StartRoutine(ClearColumn(dx - 1));
        StartRoutine(ClearColumn(dx + 1));
        for (int r = dy - 1; r <= dy + 1; ++r) ShowEffectOf(PieceType::Clear_Row, dx, r);
        for (int col = dx - 1; col <= dx + 1; ++col) ShowEffectOf(PieceType::Clear_Column, col, dy);
        first->Clear(true);
        second->Clear(true);
    }
}

}  // namespace game
