#pragma once

#include "engine/Component.h"

namespace game {

// On special-piece templates: when the piece's object is destroyed, however that came
// about, the special piece is cleared, so its cell does not stay without a piece.
class ClearPieceOnDestroy : public engine::Component {
  public:
    // It holds nothing of its own: assigning it is assigning what every component holds.
    using AssignsLikeCopy = ClearPieceOnDestroy;
    ClearPieceOnDestroy() = default;
    ClearPieceOnDestroy(const ClearPieceOnDestroy&) = default;
    ClearPieceOnDestroy& operator=(const ClearPieceOnDestroy& other) {
        Component::operator=(other);
        return *this;
    }

    void OnDestroy() override;
};
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(ClearPieceOnDestroy) == sizeof(engine::Component),
              "a member was added: assign it in operator= too");
#endif

}  // namespace game
