/*
 * Turns boards drawn as text into running game boards and reads them back for comparison. A
 * drawing is used twice: LevelLine encodes its size, deleted cells and non-normal pieces into the
 * level line the world is built from, then Apply corrects the live grid cell by cell once the
 * world has run. Text, Rows and Fits share one layout, so a board and an expected drawing compare
 * character by character.
 */
#include "tests/board/TextBoard.h"

#include <map>
#include <sstream>

#include "app/BoardText.h"
#include "board/PieceTypeNames.h"
#include "engine/GameObject.h"

namespace board_test {

namespace {

using PT = game::MyGrid::PieceType;
using app::BoardText;

std::vector<std::vector<char>> Cells(const std::vector<std::string>& rows) {
    std::vector<std::vector<char>> out;
    for (const std::string& r : rows) {
        std::vector<char> row;
        for (char c : r)
            if (c != ' ') row.push_back(c);
        out.push_back(row);
    }
    return out;
}

}  // namespace

std::string LevelLine(const TextLevel& l) {
    const auto cells = Cells(l.rows);
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first.
    const int h = static_cast<int>(cells.size()), w = static_cast<int>(cells[0].size());
    std::vector<std::string> deleted, obstacles;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const std::string at = std::to_string(x) + "," + std::to_string(y);
            if (c == '#') deleted.push_back(at);
            const auto k = BoardText::Kind(c);
            if (k && *k != PT::Empty && *k != PT::Normal)
                obstacles.push_back(at + "," + std::string(game::PieceTypeNames::Name(*k)));
        }
    std::ostringstream s;
    // Both counts precede their lists: {"Y #", "S G"} gives size 2,2, counts 1,1, then 1,0 for the
    // deleted cell and 0,1 plus the kind's name for the obstacle.
    s << "1," << l.moves << "," << (l.twoGoals ? "True" : "False") << "," << l.goal1Type << "," << l.goal1Count
      << "," << l.goal2Type << "," << l.goal2Count << "," << w << "," << h << "," << deleted.size() << ","
      << obstacles.size();
    for (const auto& d : deleted) s << "," << d;
    for (const auto& o : obstacles) s << "," << o;
    s << ",0,0," << l.colours;
    return s.str();
}

TextWorld::TextWorld(const TextLevel& level, BoardWorld::Options options)
    : world([&] {
          // Runs while world is being initialised, and replaces any levels the caller put in
          // options.
          options.levels = LevelLine(level);
          return options;
      }()) {
    world.Run(2.1);
    Apply(level.rows);
}

void TextWorld::Apply(const std::vector<std::string>& rows) {
    game::MyGrid& g = grid();
    const auto cells = Cells(rows);
    for (int y = 0; y < static_cast<int>(cells.size()); ++y)
        for (int x = 0; x < static_cast<int>(cells[static_cast<std::size_t>(y)].size()); ++x) {
            const char c = cells[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (c == '#') continue;
            const int colour = BoardText::Colour(c);
            // A letter without a kind throws here; '#' has already been skipped.
            const PT kind = BoardText::Kind(c).value();
            game::MyGamePiece* p = g.Pieces(x, y);
            // A piece of the right kind stays and is at most recoloured; another kind is replaced.
            if (!p || p->Type() != kind) {
                if (p) {
                    p->grid.reset();  // set-up, not play: no goal counting
                    world.engine().Destroy(p->gameObject());
                }
                g.Pieces.Set(x, y, nullptr);
                p = g.SpawnNewPiece(x, y, kind);
            }
            if (colour >= 0) p->SetColor2(colour);
        }
}

std::string TextWorld::Text() { return BoardText::Of(grid()); }

std::string Rows(const std::vector<std::string>& rows) {
    std::string s;
    for (std::size_t i = 0; i < rows.size(); ++i) s += (i ? "\n" : "") + rows[i];
    return s;
}

bool Fits(const std::string& text, const std::vector<std::string>& pattern) {
    const std::string p = Rows(pattern);
    // Equal lengths keep text[i] in range below.
    if (p.size() != text.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == '+') {
            if (std::string("YRPGB").find(text[i]) == std::string::npos) return false;
        } else if (p[i] != text[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace board_test
