#pragma once

#include <string>
#include <vector>

#include "tests/board/BoardWorld.h"

namespace board_test {

// Boards written as text, one row a line, one letter a cell, separated by spaces:
//   Y R P G B   normal pieces of colour 0 to 4
//   .           an empty cell (its placeholder)
//   #           a deleted cell
//   | - * ^ @   Clear_Column, Clear_Row, Bomb, PaperPlane, Lighting
//   S O N 2 3 K Stone, Bubble, Walnut, Walnut2, Walnut3, Khamehi
// (the game's own letters, app::BoardText, which has one for every other kind too).
// In expected boards `+` stands for a normal piece of any colour.
struct TextLevel {
    std::vector<std::string> rows;
    int goal1Type = 0, goal1Count = 0;
    bool twoGoals = false;
    int goal2Type = 0, goal2Count = 0;
    int moves = 20;
    std::string colours = "5,0,1,2,3,4";  // the line's colour tail: count, then the colours
};

// The level line that builds the board's size, deleted cells, obstacles and specials.
std::string LevelLine(const TextLevel& level);

// A world whose board is the text, with input open (2.1 s into the level) and every cell as
// written: the first fill's colours are replaced by the text's.
struct TextWorld {
    explicit TextWorld(const TextLevel& level, BoardWorld::Options options = {});
    BoardWorld world;
    game::MyGrid& grid() { return world.grid(); }
    game::MyGamePiece* At(int x, int y) { return world.At(x, y); }
    // The board now, in the same letters (rows joined by '\n').
    std::string Text();
    // Sets the cells to the text; replaced pieces count toward no goal.
    void Apply(const std::vector<std::string>& rows);
};

// Joins rows as Text() writes them.
std::string Rows(const std::vector<std::string>& rows);
// Whether `text` (from Text()) fits `pattern` (rows), `+` matching any normal piece.
bool Fits(const std::string& text, const std::vector<std::string>& pattern);

}  // namespace board_test
