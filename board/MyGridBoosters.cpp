#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

// Pre-game booster 1 places a bomb and then a row piece, booster 2 one lightning piece, each
// over a random normal piece (which counts toward the goals like any removed piece).
void MyGrid::RunBooster(int type) {
    if (type < 0 || type > 2) return;
    for (;;) {
        suitablePieces.clear();
        for (int x = 0; x < xDim; ++x)
            for (int y = 0; y < yDim; ++y) {
                if (IsPieceDeleted(x, y)) continue;
                MyGamePiece* p = PieceAt(x, y);
                if (p && p->type == PieceType::Normal) suitablePieces.emplace_back(p);
            }
        if (suitablePieces.empty()) return;
        MyGamePiece* chosen = suitablePieces[static_cast<std::size_t>(engine().random.Range(
                                                 0, static_cast<int>(suitablePieces.size())))]
                                  .get();
        const int x = chosen->x, y = chosen->y;
        chosen->Clear(true);
        if (MyGamePiece* standing = PieceAt(x, y)) engine().Destroy(standing->gameObject());
        SpawnNewPiece(x, y,
                      type == 2   ? PieceType::Lighting
                      : type == 1 ? PieceType::Bomb
                                  : PieceType::Clear_Row);
        PlayOnce(SpecialPieceCreateAudio);
        if (type != 1) return;
        type = 0;
    }
}

}  // namespace game
