#pragma once

#include <optional>
#include <string>

#include "board/MyGrid.h"

namespace app {

// A board written as text, one row a line (y = 0 first), one letter a cell (x = 0 first),
// separated by spaces, so a bug report or a test can show a board and read it back:
//   Y R P G B   normal pieces of colour 0 to 4
//   .           an empty cell (its placeholder)      _  a cell without a piece
//   #           a deleted cell                       ?  a kind without a letter
//   | - * ^ @   Clear_Column, Clear_Row, Bomb, PaperPlane, Lighting
//   S O N 2 3 K Stone, Bubble, Walnut, Walnut2, Walnut3, Khamehi
//   the other obstacles and their stages in the letters of kLetters; Legend() names the
//   letters a board uses.
class BoardText {
  public:
    static std::string Of(const game::MyGrid& grid);

    // The letter of a kind (normal pieces by colour: Letter(Normal) is '?').
    static char Letter(game::MyGrid::PieceType type);
    // The kind a letter stands for; colours give Normal. Nothing for letters of no kind.
    static std::optional<game::MyGrid::PieceType> Kind(char letter);
    // The colour 0 to 4 of a colour letter, else -1.
    static int Colour(char letter);

    // "Y yellow, S Stone, ..." for the letters that occur in `text`, in the legend's order.
    static std::string Legend(const std::string& text);
};

}  // namespace app
