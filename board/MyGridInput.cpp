#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

// The pointer, as the pieces forward it. The swap, the double touch and the use of an armed
// in-game booster are not built yet: a press records the piece, a release while input is
// closed forgets the pointer state.

void MyGrid::PressPiece(MyGamePiece* piece) {
    if (InGameBoosterType <= 0) pressedPiece = piece;
}

void MyGrid::EnterPiece(MyGamePiece* piece) {
    enteredPiece = piece;
}

void MyGrid::ReleasePiece(MyGamePiece* /*piece*/) {
    if (!GamePlayEnable) {
        pressedPiece.reset();
        enteredPiece.reset();
        doubleTouch1.reset();
        doubleTouch2.reset();
    }
}

}  // namespace game
