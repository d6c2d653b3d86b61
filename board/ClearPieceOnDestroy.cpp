/*
 * Clears the special piece on this object, if any, when the object is destroyed.
 */
#include "board/ClearPieceOnDestroy.h"

#include "board/MySpecialPiece.h"
#include "engine/GameObject.h"

namespace game {

void ClearPieceOnDestroy::OnDestroy() {
    if (auto* special = GetComponent<MySpecialPiece>()) special->Clear(true);
}

}  // namespace game
