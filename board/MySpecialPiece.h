#pragma once

#include <array>
#include <memory>
#include <utility>

#include "board/MyGamePiece.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
struct AudioClip;
}  // namespace engine

namespace game {

// The component of special pieces (row and column clearers, bomb, paper plane, lightning).
//
// Clear(true) takes the piece off the board at once, without animation. Its placeholder is
// put in the cell only while the piece still stands in that cell and the board is running:
// ClearPieceOnDestroy calls Clear(true) again when the object goes, and a cell must not get
// a second placeholder, nor a board being torn down (or a scene being unloaded) a new piece.
class MySpecialPiece : public MyGamePiece {
  public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = MySpecialPiece;
    MySpecialPiece() = default;
    MySpecialPiece(const MySpecialPiece&) = default;
    MySpecialPiece& operator=(const MySpecialPiece& other);

    enum class SpecialPiecesTypes {
        RowCleaner = 0,
        ColumnCleaner = 1,
        PaperPlane = 2,
        Bomb = 3,
        Lighting = 4
    };
    friend constexpr auto EnumNames(SpecialPiecesTypes) {
        return std::array{
            std::pair{SpecialPiecesTypes::RowCleaner, "RowCleaner"},
            std::pair{SpecialPiecesTypes::ColumnCleaner, "ColumnCleaner"},
            std::pair{SpecialPiecesTypes::PaperPlane, "PaperPlane"},
            std::pair{SpecialPiecesTypes::Bomb, "Bomb"},
            std::pair{SpecialPiecesTypes::Lighting, "Lighting"},
        };
    }

    SpecialPiecesTypes SpecialType = SpecialPiecesTypes::RowCleaner;
    std::shared_ptr<const engine::AudioClip> DestroyAudio;
    engine::Ref<engine::GameObject> Explosion;  // may be absent
    bool selected = false;                      // the chain has set this piece off

    template <class C>
    static void Describe(C& c) {
        MyGamePiece::Describe(c);
        c.Field("SpecialType", &MySpecialPiece::SpecialType);
        c.Field("DestroyAudio", &MySpecialPiece::DestroyAudio);
        c.Field("Explosion", &MySpecialPiece::Explosion);
        c.Call("playDestroyAudio", &MySpecialPiece::playDestroyAudio);
    }

    // Sets the piece off in its cell: its explosion and sound, then its effect; every kind but
    // the paper plane leaves the board at once.
    void DoOperation();
    void Clear(bool isNessesory) override;
    // Plays DestroyAudio once through the piece's own audio player (for its animations).
    void playDestroyAudio();
};

}  // namespace game
