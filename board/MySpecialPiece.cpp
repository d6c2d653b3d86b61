/*
 * Sets off a special piece and takes it off the board. DoOperation shows the explosion, plays the
 * sound and starts the effect chosen by SpecialType, with the piece's own cell as its origin. The
 * effects are routines started on the grid, not on the piece, because Clear(true) destroys the
 * piece right afterwards for every kind but the paper plane.
 */
#include "board/MySpecialPiece.h"

#include "board/LevelManager.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace game {

MySpecialPiece& MySpecialPiece::operator=(const MySpecialPiece& other) {
    if (this == &other) return *this;
    MyGamePiece::operator=(other);
    SpecialType = other.SpecialType;
    engine::AssignIfChanged(DestroyAudio, other.DestroyAudio);
    Explosion = other.Explosion;
    selected = other.selected;
    return *this;
}
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(MySpecialPiece) == sizeof(MyGamePiece) + 48, "a member was added or removed: assign it in operator= too");
#endif

void MySpecialPiece::Clear(bool isNessesory) {
    // Clear(false) leaves the piece and its cell as they are.
    if (!isNessesory) return;
    MyGrid* g = grid.get();
    // Both conditions are read before Destroy is called, so they describe the board while the
    // piece still stood on it.
    const bool ownsCell = g && g->Pieces(x, y) == this;
    const bool boardRuns = g && g->IsRunning() && !g->gameObject().IsDestroyRequested();
    engine().Destroy(gameObject());
    if (ownsCell && boardRuns) g->SpawnNewPiece(x, y, MyGrid::PieceType::Empty);
}

void MySpecialPiece::DoOperation() {
    MyGrid* g = grid.get();
    // Without a grid the piece neither fires nor gets cleared.
    if (!g) return;
    if (engine::GameObject* e = Explosion.get())
        engine().Instantiate(*e, glm::vec3(g->GetWorldPositionForParticels(x, y), 0.0f), glm::quat(1, 0, 0, 0),
                             &g->gameObject());
    g->PlayOnce(DestroyAudio);
    switch (SpecialType) {
        case SpecialPiecesTypes::RowCleaner:
            g->StartRoutine(g->ClearRow(y));
            break;
        case SpecialPiecesTypes::ColumnCleaner:
            g->StartRoutine(g->ClearColumn(x));
            break;
        case SpecialPiecesTypes::PaperPlane:
            g->StartRoutine(g->PaperPlane(x, y));
            break;
        case SpecialPiecesTypes::Bomb:
            g->StartRoutine(g->Bomb(x, y));
            break;
        // The colour is drawn from the level's own list. With no level manager, or an empty list,
        // it is drawn from 0 to 4, so the range is never empty. With four colours the call is
        // Range(0, 4), and its result must be an index from 0 to 3.
        case SpecialPiecesTypes::Lighting: {
            const LevelManager* lm = g->levelManager();
            static const std::vector<int> kAll{0, 1, 2, 3, 4};
            const std::vector<int>& colours =
                lm && !lm->availableNormalPieces.empty() ? lm->availableNormalPieces : kAll;
            const int colour =
                colours[static_cast<std::size_t>(engine().random.Range(0, static_cast<int>(colours.size())))];
            g->StartRoutine(g->ClearColor(colour));
            break;
        }
    }
    if (SpecialType != SpecialPiecesTypes::PaperPlane) {
        Clear(true);
        return;
    }
    // A second plane leaves from the same cell when the partner is Empty or Normal; another
    // partner kind gets just the one. partnerPiece becomes Normal before the second routine
    // starts, so code reading it from then on no longer sees Empty.
    if (g->doublePlane &&
        (g->partnerPiece == MyGrid::PieceType::Empty || g->partnerPiece == MyGrid::PieceType::Normal)) {
        g->partnerPiece = MyGrid::PieceType::Normal;
        g->StartRoutine(g->PaperPlane(x, y));
    }
}

void MySpecialPiece::playDestroyAudio() {
    // A missing clip, or an object without an AudioSource, means silence.
    if (!DestroyAudio) return;
    if (auto* a = GetComponent<engine::AudioSource>()) a->PlayOneShot(DestroyAudio);
}

}  // namespace game
