#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board/DeletedCells.h"
#include "board/LiveCells.h"
#include "board/MatchView.h"
#include "engine/Ref.h"
#include "tests/board/TextBoard.h"

// The match pass and the hint search read a compact copy of the board (MatchView) that knows
// how far each colour runs. These tests hold it, and the table-reading path, to the plain
// searches written out cell by cell, on many random boards: the same pieces in the same order.
namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;
using Pieces = std::vector<game::MyGamePiece*>;

bool PlainSame(const game::MyGrid& g, int x, int y, int c) {
    if (x < 0 || y < 0 || x >= g.xDim || y >= g.yDim || g.IsPieceDeleted(x, y)) return false;
    const game::MyGamePiece* p = g.Pieces(x, y);
    return p && p->type == PT::Normal && p->color == c;
}

// GetMatch walked cell by cell: row first, then column first.
Pieces PlainMatch(const game::MyGrid& g, const game::MyGamePiece* piece, int newX, int newY) {
    if (!piece || piece->type != PT::Normal) return {};
    game::MyGamePiece* origin = g.Pieces(newX, newY);
    if (!origin) return {};
    const int c = piece->color, px = piece->x, py = piece->y;
    auto run = [&](Pieces& into, int x, int y, int dx, int dy) {
        int n = 0;
        for (x += dx, y += dy;; x += dx, y += dy, ++n) {
            if (dx != 0 && x == px) break;
            if (dy != 0 && y == py) break;
            if (!PlainSame(g, x, y, c)) break;
            into.push_back(g.Pieces(x, y));
        }
        return n;
    };
    auto accepted = [](std::size_t m, std::size_t a, std::size_t b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };
    for (int phase = 0; phase < 2; ++phase) {
        // The line (along a row, then along a column), then the arms hanging from each of its
        // cells in the line's order: the cell itself, the first run, the second.
        const int ldx = phase == 0 ? 1 : 0, ldy = 1 - ldx;
        Pieces line{origin}, arms;
        const int back = run(line, newX, newY, -ldx, -ldy);
        const int ahead = run(line, newX, newY, ldx, ldy);
        std::vector<int> steps{0};
        for (int i = 1; i <= back; ++i) steps.push_back(-i);
        for (int i = 1; i <= ahead; ++i) steps.push_back(i);
        for (int k : steps) {
            run(arms, newX + ldx * k, newY + ldy * k, -ldy, -ldx);
            run(arms, newX + ldx * k, newY + ldy * k, ldy, ldx);
        }
        if (accepted(line.size() + arms.size(), line.size(), arms.size())) {
            line.insert(line.end(), arms.begin(), arms.end());
            return line;
        }
    }
    return {};
}

bool NormalAt(const game::MyGrid& g, int x, int y) {
    const game::MyGamePiece* p = x >= 0 && y >= 0 && x < g.xDim && y < g.yDim && !g.IsPieceDeleted(x, y)
                                     ? g.Pieces(x, y)
                                     : nullptr;
    return p && p->type == PT::Normal;
}

// GetMatchForHelp walked cell by cell.
Pieces PlainHelp(const game::MyGrid& g, game::MyGamePiece* piece, int newX, int newY, int dx, int dy) {
    game::MyGamePiece* standing = g.Pieces(newX, newY);
    if (!piece || !standing) return {};
    const int c = piece->color;
    auto run = [&](Pieces& into, int x, int y, int sx, int sy) {
        for (x += sx, y += sy; PlainSame(g, x, y, c); x += sx, y += sy) into.push_back(g.Pieces(x, y));
    };
    Pieces line{standing}, cross;
    run(line, newX, newY, dx, dy);
    for (const game::MyGamePiece* p : line) {
        if (dx != 0) {
            run(cross, p->x, newY, 0, -1);
            run(cross, p->x, newY, 0, 1);
        } else {
            run(cross, p->x, p->y, -1, 0);
            run(cross, p->x, p->y, 1, 0);
        }
    }
    line[0] = piece;
    const std::size_t pn = line.size(), qn = cross.size(), r = pn + qn;
    if (!(r > 3 || pn >= 3 || qn >= 3 || (r == 3 && qn == 2))) return {};
    Pieces out;
    for (auto* list : {&line, &cross})
        for (game::MyGamePiece* p : *list)
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

// Random boards of three colours (many matches), placeholders, specials and obstacles, over a
// level with deleted cells; some slots hold no piece, and some pieces believe they stand in
// another cell (as a piece sliding between cells does).
struct RandomBoards {
    TextWorld t{{.rows = {"Y R P Y R P Y", "R # P Y R P Y", "Y R P Y R # Y", "P R S Y R P Y", "# R P Y O P Y",
                          "Y R P Y R P #", "Y R P Y R P Y"}}};
    std::mt19937 draw{20240611};

    void Next() {
        static const std::string letters = "YYYYRRRRPPPP.|*SO";
        const std::vector<std::string> layout = {"Y R P Y R P Y", "R # P Y R P Y", "Y R P Y R # Y",
                                                 "P R S Y R P Y", "# R P Y O P Y", "Y R P Y R P #",
                                                 "Y R P Y R P Y"};
        std::vector<std::string> rows;
        for (const std::string& l : layout) {
            std::string row;
            for (char c : l) row += c == ' ' || c == '#' ? c : letters[draw() % letters.size()];
            rows.push_back(row);
        }
        t.Apply(rows);
        game::MyGrid& g = t.grid();
        for (int i = 0; i < 2; ++i) g.Pieces.Set(static_cast<int>(draw() % 7), static_cast<int>(draw() % 7), nullptr);
        if (draw() % 3 == 0)
            if (game::MyGamePiece* p = g.Pieces(static_cast<int>(draw() % 7), static_cast<int>(draw() % 7))) {
                p->x += static_cast<int>(draw() % 3) - 1;
                p->y += static_cast<int>(draw() % 3) - 1;
            }
    }
};

// A match pass asks, row by row, every matchable cell whose piece stands elsewhere and every
// one whose piece makes a match in its own cell; the cells of a row run share their row test.
TEST(MatchView, AMatchPassAsksTheCellsThePlainSearchFindsMatchesIn) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    game::MatchView view;
    int asked = 0;
    for (int trial = 0; trial < 300; ++trial) {
        boards.Next();
        view.Take(g);
        std::vector<std::pair<int, int>> expected, visited;
        for (int y = 0; y < g.yDim; ++y)
            for (int x = 0; x < g.xDim; ++x) {
                game::MyGamePiece* p = g.Pieces(x, y);
                if (!p || !NormalAt(g, x, y)) continue;
                if (p->x != x || p->y != y || !PlainMatch(g, p, x, y).empty()) expected.push_back({x, y});
            }
        view.ForEachCellToAsk(g.xDim, g.yDim, [&](int x, int y, int px, int py, int colour) {
            visited.push_back({x, y});
            EXPECT_EQ(px, g.Pieces(x, y)->x);
            EXPECT_EQ(py, g.Pieces(x, y)->y);
            EXPECT_EQ(colour, g.Pieces(x, y)->color);
        });
        ASSERT_EQ(visited, expected) << boards.t.Text();
        asked += static_cast<int>(visited.size());
    }
    EXPECT_GT(asked, 1000);  // the boards are rich in matches, so many asks were compared
}

TEST(MatchView, MatchesAreTheSameAsThePlainSearchOnRandomBoards) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    game::MatchView view;
    Pieces viewed;
    int matches = 0;
    for (int trial = 0; trial < 150; ++trial) {
        boards.Next();
        view.Take(g);
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                game::MyGamePiece* p = g.Pieces(x, y);
                if (!p) continue;
                // Its own cell (a match pass) and every neighbour, the board's edges included.
                for (auto [tx, ty] : {std::pair{x, y}, {x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
                    SCOPED_TRACE(boards.t.Text() + "\npiece " + std::to_string(x) + "," + std::to_string(y) +
                                 " at " + std::to_string(tx) + "," + std::to_string(ty));
                    const Pieces plain = PlainMatch(g, p, tx, ty);
                    EXPECT_EQ(g.GetMatch(p, tx, ty), plain);
                    const bool found = p->type == PT::Normal &&
                                       game::MatchSearch::Match(view, p->color, p->x, p->y, tx, ty, viewed);
                    EXPECT_EQ(found ? viewed : Pieces{}, plain);
                    // The pass's own test of a piece standing in its cell gives the same answer.
                    if (tx == x && ty == y && p->x == x && p->y == y && view.Normal(x, y)) {
                        EXPECT_EQ(view.MatchesInPlace(x, y), !plain.empty());
                    }
                    matches += !plain.empty();
                }
            }
    }
    EXPECT_GT(matches, 500);  // the boards are rich in matches, so the orders were compared
}

TEST(MatchView, HintCandidatesAreTheSameAsThePlainSearchOnRandomBoards) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    game::MatchView view;
    Pieces viewed;
    int searches = 0;
    for (int trial = 0; trial < 150; ++trial) {
        boards.Next();
        view.Take(g);
        std::vector<Pieces> expected;
        std::vector<int> directions;
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                game::MyGamePiece* p = g.Pieces(x, y);
                if (!NormalAt(g, x, y)) continue;
                for (int d = 1; d <= 4; ++d) {
                    const int dx = d == 1 ? 1 : d == 2 ? -1 : 0, dy = d == 3 ? 1 : d == 4 ? -1 : 0;
                    const int nx = x + dx, ny = y + dy;
                    SCOPED_TRACE(boards.t.Text() + "\npiece " + std::to_string(x) + "," + std::to_string(y) +
                                 " direction " + std::to_string(d));
                    const Pieces plain = PlainHelp(g, p, nx, ny, dx, dy);
                    EXPECT_EQ(g.GetMatchForHelp(p, nx, ny, d), plain);
                    EXPECT_EQ(game::MatchSearch::HelpMatch(view, p, p->color, nx, ny, dx, dy, viewed) ? viewed : Pieces{},
                              plain);
                    if (NormalAt(g, nx, ny) && !plain.empty()) {
                        expected.push_back(plain);
                        directions.push_back(d);
                    }
                }
            }
        if (expected.empty()) continue;  // the search would reshuffle the board
        ++searches;
        ASSERT_TRUE(g.FindBestMatch());
        ASSERT_EQ(g.Matches.size(), expected.size());
        EXPECT_EQ(g.HintCandidates(), expected);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The best list is kept as references, the others are left empty.
            Pieces got;
            for (const auto& r : g.Matches[i]) got.push_back(r.get());
            EXPECT_EQ(got, static_cast<int>(i) == g.BestMatchNumber ? expected[i] : Pieces{}) << "candidate " << i;
        }
        EXPECT_EQ(g.MatchDirections, directions);
    }
    EXPECT_GT(searches, 100);
}

// The new piece's swap test, with the two slots really exchanged in the table and the match
// walked cell by cell.
bool PlainAvailable(game::MyGrid& g, int x, int y) {
    game::MyGamePiece* p = g.Pieces(x, y);
    if (!p) return false;
    bool found = false;
    for (auto [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
        if (nx < 0 || ny < 0 || nx >= g.xDim || ny >= g.yDim || g.IsPieceDeleted(nx, ny)) continue;
        game::MyGamePiece* other = g.Pieces(nx, ny);
        g.Pieces.Set(x, y, other);
        g.Pieces.Set(nx, ny, p);
        if (p->type == PT::Normal && !PlainMatch(g, p, nx, ny).empty()) found = true;
        g.Pieces.Set(nx, ny, other);
        g.Pieces.Set(x, y, p);
    }
    return found;
}

TEST(MatchView, TheNewPieceSwapTestLeavesTheTableAloneAndAnswersAsASwapOnRandomBoards) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    int yes = 0, no = 0;
    for (int trial = 0; trial < 150; ++trial) {
        boards.Next();
        // At times normal pieces stand in deleted cells too: the flags, not the empty slots,
        // must keep them out.
        if (trial % 2 == 0)
            for (auto [dx, dy] : {std::pair{1, 1}, {5, 2}, {0, 4}, {6, 5}})
                if (game::MyGamePiece* made = g.SpawnNewPiece(dx, dy, PT::Normal)) {
                    made->grid.reset();  // set-up: its object goes without counting
                    made->SetColor2(static_cast<int>(boards.draw() % 3));
                }
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                SCOPED_TRACE(boards.t.Text() + "\ncell " + std::to_string(x) + "," + std::to_string(y));
                const bool plain = PlainAvailable(g, x, y);
                const std::string before = boards.t.Text();
                EXPECT_EQ(g.CheckAvailableMatch(x, y), plain);
                EXPECT_EQ(boards.t.Text(), before);
                (plain ? yes : no) += 1;
            }
    }
    EXPECT_GT(yes, 500);  // both answers were compared many times
    EXPECT_GT(no, 500);
}

// The fill step's copy of the colours, taken once and read again in the cells written, answers
// as the table: every cell's colour, and whether a piece of each colour standing in a cell
// makes a match with the runs stopping at any column and row (the piece's own cell, a
// neighbour's, or none on the board).
TEST(MatchView, TheColourCopyReadInTheWrittenCellsAnswersAsTheTable) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    const PT kinds[] = {PT::Empty, PT::Normal, PT::Normal, PT::Clear_Row, PT::Stone};
    const std::vector<glm::vec2> deletedBefore = g.DeletedPieces;
    game::KeyedCells keys;
    Pieces out;
    int matches = 0;
    for (int trial = 0; trial < 40; ++trial) {
        boards.Next();
        if (trial % 3 == 1) g.DeletedPieces.push_back({static_cast<float>(trial % 7), 2});
        const game::DeletedCells deleted(g);
        keys.Take(g, deleted);
        for (int step = 0; step < 4; ++step) {
            const std::string where = boards.t.Text() + "\ntrial " + std::to_string(trial) + " step " + std::to_string(step);
            for (int x = -1; x <= g.xDim; ++x)
                for (int y = -1; y <= g.yDim; ++y)
                    for (int c = -1; c <= 3; ++c)
                        ASSERT_EQ(keys.Same(x, y, c), PlainSame(g, x, y, c)) << where << " cell " << x << "," << y;
            for (int x = 0; x < g.xDim; ++x)
                for (int y = 0; y < g.yDim; ++y) {
                    if (!g.Pieces(x, y)) continue;
                    for (auto [sx, sy] : {std::pair{x, y}, {x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}, {-5, -5}})
                        for (int c = 0; c < 3; ++c) {
                            const bool plain = game::MatchSearch::Match(game::LiveCells(g), c, sx, sy, x, y, out);
                            ASSERT_EQ(keys.MatchesAt(c, sx, sy, x, y), plain)
                                << where << " colour " << c << " at " << x << "," << y << " stops " << sx << "," << sy;
                            matches += plain;
                        }
                }
            // Writes as a fill step makes them, each cell read again after it.
            for (int k = 0; k < 3; ++k) {
                const int x = static_cast<int>(boards.draw() % 7), y = static_cast<int>(boards.draw() % 7);
                const PT kind = kinds[boards.draw() % std::size(kinds)];
                if (boards.draw() % 5 == 0) {
                    g.Pieces.Set(x, y, nullptr);
                } else if (game::MyGamePiece* made = g.SpawnNewPiece(x, y, kind)) {
                    made->grid.reset();  // set-up: its object goes without counting
                    if (kind == PT::Normal) made->SetColor2(static_cast<int>(boards.draw() % 3));
                }
                keys.Read(x, y);
            }
            keys.Read(-1, 2);  // outside the board: nothing to read
        }
        g.DeletedPieces = deletedBefore;
        boards.t.world.engine().RunFor(0.1, 0.1);  // the replaced objects go
    }
    EXPECT_GT(matches, 500);  // the boards are rich in matches, so both answers were compared
}

// Every answer of two views over the same board, the frame around it included.
void ExpectSameViews(const game::MatchView& a, const game::MatchView& b, const std::string& where) {
    ASSERT_EQ(a.width(), b.width()) << where;
    ASSERT_EQ(a.height(), b.height()) << where;
    for (int x = -1; x <= a.width(); ++x)
        for (int y = -1; y <= a.height(); ++y) {
            const std::string cell = where + " cell " + std::to_string(x) + "," + std::to_string(y);
            ASSERT_EQ(a.Normal(x, y), b.Normal(x, y)) << cell;
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << cell;
            for (int c = -1; c <= 5; ++c) ASSERT_EQ(a.Same(x, y, c), b.Same(x, y, c)) << cell << " colour " << c;
            if (a.At(x, y)) {
                ASSERT_EQ(a.PieceX(x, y), b.PieceX(x, y)) << cell;
                ASSERT_EQ(a.PieceY(x, y), b.PieceY(x, y)) << cell;
            }
            if (!a.Normal(x, y)) continue;
            ASSERT_EQ(a.Colour(x, y), b.Colour(x, y)) << cell;
            ASSERT_EQ(a.MatchesInPlace(x, y), b.MatchesInPlace(x, y)) << cell;
            for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                ASSERT_EQ(a.RunAfter(x, y, dx, dy), b.RunAfter(x, y, dx, dy)) << cell << " towards " << dx << "," << dy;
        }
}

// The match pass brings its copy up to date in the cells a cleared match wrote. After every
// such write (placeholders, specials, new colours, emptied slots, pieces believing they stand
// elsewhere) the copy answers as one taken anew, step after step on the same copy.
TEST(MatchView, RetakingTheWrittenCellsGivesTheViewOfAFullTake) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    game::MatchView kept, fresh;
    const PT kinds[] = {PT::Empty, PT::Normal, PT::Normal, PT::Clear_Row, PT::Bomb, PT::Stone, PT::Bubble};
    int steps = 0;
    for (int trial = 0; trial < 60; ++trial) {
        boards.Next();
        kept.Take(g);
        for (int step = 0; step < 8; ++step) {
            std::vector<game::MatchView::Cell> written;
            const int count = 1 + static_cast<int>(boards.draw() % 5);
            for (int k = 0; k < count; ++k) {
                const int x = static_cast<int>(boards.draw() % 7), y = static_cast<int>(boards.draw() % 7);
                written.push_back({x, y});
                const PT kind = kinds[boards.draw() % std::size(kinds)];
                if (boards.draw() % 6 == 0) {
                    g.Pieces.Set(x, y, nullptr);
                } else if (game::MyGamePiece* made = g.SpawnNewPiece(x, y, kind)) {
                    made->grid.reset();  // set-up: its object goes without counting
                    if (kind == PT::Normal) made->SetColor2(static_cast<int>(boards.draw() % 3));
                    if (boards.draw() % 5 == 0) made->x += 1;
                }
            }
            // Cells outside the board and repeated cells are asked too.
            if (boards.draw() % 4 == 0) written.push_back({-1, 3});
            if (!written.empty()) written.push_back(written.front());
            kept.Retake(g, written);
            fresh.Take(g);
            ExpectSameViews(kept, fresh, boards.t.Text() + "\ntrial " + std::to_string(trial) + " step " +
                                             std::to_string(step));
            if (HasFatalFailure()) return;
            ++steps;
        }
        boards.t.world.engine().RunFor(0.1, 0.1);  // the replaced objects go
    }
    EXPECT_EQ(steps, 60 * 8);
}

// A copy taken again of a board it was taken of before finds every change by itself: slots
// written, colours, kinds and cells changed on the pieces directly (no writer tells the copy),
// deleted cells added and removed, another board of the same size, and nothing changed at all.
TEST(MatchView, TakingAgainGivesTheViewOfAFirstTakeWhateverChanged) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    RandomBoards other;
    other.draw.seed(7);
    other.Next();
    game::MatchView kept;
    const std::vector<glm::vec2> deletedBefore = g.DeletedPieces;
    int steps = 0;
    for (int trial = 0; trial < 60; ++trial) {
        boards.Next();
        kept.Take(g);
        for (int step = 0; step < 8; ++step) {
            const int changes = static_cast<int>(boards.draw() % 4);  // none at times
            for (int k = 0; k < changes; ++k) {
                const int x = static_cast<int>(boards.draw() % 7), y = static_cast<int>(boards.draw() % 7);
                game::MyGamePiece* p = g.Pieces(x, y);
                switch (boards.draw() % 6) {
                    case 0: g.Pieces.Set(x, y, nullptr); break;
                    case 1:
                        if (p) p->color = static_cast<int>(boards.draw() % 3);
                        break;
                    case 2:
                        if (p) p->type = p->type == PT::Normal ? PT::Stone : PT::Normal;
                        break;
                    case 3:
                        if (p) p->y += 1;
                        break;
                    case 4:
                        // Two slots exchanged, as a swap or a fall writes them.
                        if (game::MyGamePiece* q = g.Pieces(6 - x, y)) {
                            g.Pieces.Set(6 - x, y, p);
                            g.Pieces.Set(x, y, q);
                        }
                        break;
                    default:
                        if (boards.draw() % 2 == 0)
                            g.DeletedPieces.push_back({static_cast<float>(x), static_cast<float>(y)});
                        else
                            g.DeletedPieces = deletedBefore;
                        break;
                }
            }
            const bool elsewhere = boards.draw() % 10 == 0;  // the same copy asked of another board
            game::MyGrid& asked = elsewhere ? other.t.grid() : g;
            kept.Take(asked);
            game::MatchView fresh;
            fresh.Take(asked);
            ExpectSameViews(kept, fresh, boards.t.Text() + "\ntrial " + std::to_string(trial) + " step " +
                                             std::to_string(step) + (elsewhere ? " (other board)" : ""));
            if (HasFatalFailure()) return;
            if (elsewhere) kept.Take(g);
            ++steps;
        }
        g.DeletedPieces = deletedBefore;
        boards.t.world.engine().RunFor(0.1, 0.1);
    }
    EXPECT_EQ(steps, 60 * 8);
}

// A board whose size or deleted cells changed since the copy was taken is copied whole, even
// when no cell is named.
TEST(MatchView, RetakeOfAChangedBoardShapeTakesItWhole) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    boards.Next();
    game::MatchView kept, fresh;
    kept.Take(g);
    const std::vector<glm::vec2> before = g.DeletedPieces;
    g.DeletedPieces.push_back({3, 3});
    kept.Retake(g, {});
    fresh.Take(g);
    EXPECT_FALSE(kept.Normal(3, 3));
    ExpectSameViews(kept, fresh, "one more deleted cell");
    g.DeletedPieces = before;
    g.xDim -= 2;
    kept.Retake(g, {});
    fresh.Take(g);
    ExpectSameViews(kept, fresh, "two columns fewer");
    g.xDim += 2;
    kept.Retake(g, {});
    fresh.Take(g);
    ExpectSameViews(kept, fresh, "back to its size");
}

// The flags per cell answer as the list does, for entries on the grid, off it, between cells
// and repeated, and for cells asked outside the grid.
TEST(MatchView, DeletedCellFlagsAnswerAsTheList) {
    RandomBoards boards;
    game::MyGrid& g = boards.t.grid();
    const std::vector<glm::vec2> kept = g.DeletedPieces;
    const std::vector<std::vector<glm::vec2>> lists = {
        {},
        {{0, 0}, {6, 6}, {3, 2}},
        {{2.5f, 1}, {1, 0.5f}, {-1, 3}, {7, 0}, {0, 7}, {2, 2}, {2, 2}},
        {{-1, -1}, {100, 3}, {6, 0}},
    };
    game::DeletedCells flags;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        g.DeletedPieces = lists[i];
        flags.Take(g);
        EXPECT_EQ(flags.none(), lists[i].empty()) << "list " << i;
        for (int x = -2; x <= g.xDim + 1; ++x)
            for (int y = -2; y <= g.yDim + 1; ++y)
                EXPECT_EQ(flags(x, y), g.IsPieceDeleted(x, y)) << "list " << i << " cell " << x << "," << y;
    }
    g.DeletedPieces = kept;
}

}  // namespace
}  // namespace board_test
