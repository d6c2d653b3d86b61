#pragma once

#include "engine/Component.h"

namespace game {

// On special-piece templates: when the piece's object is destroyed, however that came
// about, the special piece is cleared, so its cell does not stay without a piece.
class ClearPieceOnDestroy : public engine::Component {
  public:
    void OnDestroy() override;
};

}  // namespace game
