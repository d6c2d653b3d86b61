#pragma once

#include <optional>
#include <string_view>

#include "board/MyGrid.h"

namespace game {

// The names of the board's piece kinds, as the level file and the content write them.
class PieceTypeNames {
  public:
    // "Walnut2" for Walnut2; "" for a value outside the enumeration.
    static std::string_view Name(MyGrid::PieceType type);
    // The kind of that exact, case-sensitive name ("Count" included), or nothing.
    static std::optional<MyGrid::PieceType> FromName(std::string_view name);
};

}  // namespace game
