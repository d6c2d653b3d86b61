#include "board/MySpecialPiece.h"

#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

void MySpecialPiece::Clear(bool isNessesory) {
    if (!isNessesory) return;
    MyGrid* g = grid.get();
    const bool ownsCell = g && g->Pieces(x, y) == this;
    const bool boardRuns = g && g->IsRunning() && !g->gameObject().IsDestroyRequested();
    engine().Destroy(gameObject());
    if (ownsCell && boardRuns) g->SpawnNewPiece(x, y, MyGrid::PieceType::Empty);
}

void MySpecialPiece::playDestroyAudio() {
    if (!DestroyAudio) return;
    if (auto* a = GetComponent<engine::AudioSource>()) a->PlayOneShot(DestroyAudio);
}

}  // namespace game
