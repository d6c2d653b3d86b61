/*
 * Turns the pressing, entering and releasing of pieces into moves on the board. Without an armed
 * booster, a press and an entry just record a piece; the release decides, taking a second touch of
 * one special piece as its trigger and two neighbouring pieces as a swap. SwapPieces sorts the
 * pair by type, exchanges it, then clears, triggers, combines or sends it back.
 * ClearAllValidMatches reads the recorded pieces to choose the kind and place of a new special, so
 * a swap drops them after its clearing.
 */
#include <cstdlib>

#include "board/BoosterManager.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "board/MySpecialPiece.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

// The pointer, as the pieces forward it, turned into swaps and double touches.

void MyGrid::PressPiece(MyGamePiece* piece) {
    if (InGameBoosterType <= 0) {
        pressedPiece = piece;
        return;
    }
    // An armed in-game booster takes the press; the pressed piece stays as it was.
    if (enableIngameBoosters) RunInGameBooster(piece);
}

void MyGrid::EnterPiece(MyGamePiece* piece) {
    enteredPiece = piece;
}

// The touch marks outlive a release that neither triggers nor swaps, which is how a second touch
// finds the first. doubleTouch1 stays on its piece until a trigger, a swap or a release with play
// disabled empties it.
void MyGrid::ReleasePiece(MyGamePiece* /*piece*/) {
    auto forget = [this] {
        pressedPiece.reset();
        enteredPiece.reset();
        doubleTouch1.reset();
        doubleTouch2.reset();
    };
    if (!GamePlayEnable) {
        forget();
        return;
    }
    MyGamePiece* pressed = pressedPiece.get();
    MyGamePiece* entered = enteredPiece.get();
    if (pressed && pressed == entered) {
        if (!doubleTouch1)
            doubleTouch1 = entered;
        else
            doubleTouch2 = entered;
        auto* special = dynamic_cast<MySpecialPiece*>(doubleTouch2.get());
        if (special && doubleTouch2 == doubleTouch1) {
            PlayerPlayed = true;
            special->DoOperation();
            if (LevelManager* lm = levelManager_.get()) lm->DecreaseMoveNumber();
            forget();
        }
    }
    // Reads the references again instead of the locals above: after a trigger forget() has emptied
    // them, so IsAdjacent gets null and no swap follows. A single touch gives the same piece
    // twice, at distance 0, which is not adjacent either.
    if (IsAdjacent(pressedPiece.get(), enteredPiece.get())) SwapPieces(pressedPiece.get(), enteredPiece.get());
}

bool MyGrid::IsAdjacent(const MyGamePiece* Piece1, const MyGamePiece* Piece2) {
    if (!Piece1 || !Piece2) return false;
    // (2,3) and (2,4) share x and differ by 1 in y, so they pass; (2,3) and (3,4) share neither
    // and fail.
    return (Piece1->x == Piece2->x && std::abs(Piece1->y - Piece2->y) == 1) ||
           (Piece1->y == Piece2->y && std::abs(Piece1->x - Piece2->x) == 1);
}

void MyGrid::Exchange(MyGamePiece* a, MyGamePiece* c) {
    // Both cells are read before either piece moves, so c still gets the cell a had at the start.
    // Neither pointer may be null here.
    const int ax = a->x, ay = a->y, cx = c->x, cy = c->y;
    Pieces.Set(ax, ay, c);
    Pieces.Set(cx, cy, a);
    a->Move(cx, cy, FillTime);
    c->Move(ax, ay, FillTime);
}

void MyGrid::SwapPieces(MyGamePiece* Piece1, MyGamePiece* Piece2) {
    partnerPiece = PieceType::Normal;
    if (!Piece1 || !Piece2) return;
    LevelManager* lm = levelManager_.get();
    auto chargeMove = [lm] {
        if (lm) lm->DecreaseMoveNumber();
    };
    const bool normal1 = Piece1->type == PieceType::Normal, normal2 = Piece2->type == PieceType::Normal;
    const bool special1 = IsSpecial(Piece1->type), special2 = IsSpecial(Piece2->type);

    // The glove comes before the type checks: it exchanges any two pieces, charges no move and
    // does not slide them back when nothing matches.
    if (glove) {
        glove = false;
        Exchange(Piece1, Piece2);
        PlayerPlayed = true;
        if (ClearAllValidMatches(false)) StartFill();
        if (engine::GameObject* overlay = BlackPageForBoosters.get()) overlay->SetActive(false);
    } else if (normal1 && normal2) {
        // Asked while both pieces still stand in their old cells, each tried in the other's. The
        // exchange follows either way, so a refused swap is seen before it is undone.
        const bool match = !GetMatch(Piece1, Piece2->x, Piece2->y).empty() ||
                           !GetMatch(Piece2, Piece1->x, Piece1->y).empty();
        Exchange(Piece1, Piece2);
        if (match) {
            PlayerPlayed = true;
            chargeMove();
            if (ClearAllValidMatches(false)) StartFill();
        } else {
            PlayOnce(impossibleMove);
            StartRoutine(BackToFirstPlace(Piece1, Piece2));
        }
    } else if ((normal1 && special2) || (special1 && normal2)) {
        MyGamePiece* n = normal1 ? Piece1 : Piece2;
        MyGamePiece* s = normal1 ? Piece2 : Piece1;
        // The clearing below may take either piece: the reference tells afterwards whether the
        // special is still there, and the colour is copied while the normal piece is sure to
        // exist.
        engine::Ref<MyGamePiece> keepS(s);
        const int colour = n->color;
        Exchange(Piece1, Piece2);
        ClearAllValidMatches(true);
        PlayerPlayed = true;
        chargeMove();
        if (MyGamePiece* live = keepS.get()) {
            if (live->type == PieceType::Lighting) {
                PlayOnce(ClearAllPieceAudio);
                // The burst the chain shows for a lightning, here too: its arcs reach every
                // piece of the colour as it clears.
                if (auto* sp = dynamic_cast<MySpecialPiece*>(live))
                    if (engine::GameObject* burst = sp->Explosion.get())
                        engine().Instantiate(*burst, glm::vec3(GetWorldPositionForParticels(live->x, live->y), 0.0f),
                                             glm::quat(1, 0, 0, 0), &gameObject());
                StartRoutine(ClearColor(colour));
                live->Clear(true);
            } else if (auto* sp = dynamic_cast<MySpecialPiece*>(live)) {
                sp->DoOperation();
            }
        }
    } else if (special1 && special2) {
        Exchange(Piece1, Piece2);
        PlayerPlayed = true;
        chargeMove();
        CombineSpecialPieces(Piece1, Piece2);
    }
    pressedPiece.reset();
    enteredPiece.reset();
    doubleTouch1.reset();
    doubleTouch2.reset();
}

engine::Routine MyGrid::BackToFirstPlace(engine::Ref<MyGamePiece> Piece1, engine::Ref<MyGamePiece> Piece2) {
    // Input stays open meanwhile, so another swap may have cleared or moved one of the two:
    // they slide back only if both still stand where the refused swap left them. Swapping a
    // piece being cleared back into the table left a cell without a piece.
    const int ax = Piece1 ? Piece1->x : -1, ay = Piece1 ? Piece1->y : -1;
    const int cx = Piece2 ? Piece2->x : -1, cy = Piece2 ? Piece2->y : -1;
    co_await engine::WaitForSeconds(0.2);
    MyGamePiece* a = Piece1.get();
    MyGamePiece* c = Piece2.get();
    if (!a || !c) co_return;
    // An object asked to be destroyed stays reachable until the frame ends, so a live reference
    // alone proves too little; the piece's own cell and the table must agree as well.
    const bool inPlace = a->x == ax && a->y == ay && c->x == cx && c->y == cy && PieceAt(ax, ay) == a &&
                         PieceAt(cx, cy) == c && !a->gameObject().IsDestroyRequested() &&
                         !c->gameObject().IsDestroyRequested();
    if (inPlace) Exchange(a, c);
}

}  // namespace game
