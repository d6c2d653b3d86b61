#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/board/TextBoard.h"
#include "tools/autoplay/Autoplay.h"

namespace {

using autoplay::MoveKind;
using board_test::TextLevel;
using board_test::TextWorld;

// A 7 x 6 board with no move at all: colours Y R P laid so that no piece, moved anywhere,
// lines up with two of its colour. The cases draw their moves on it in G and B.
std::vector<std::string> Quiet() {
    const char letters[] = {'Y', 'R', 'P'};
    std::vector<std::string> rows;
    for (int y = 0; y < 6; ++y) {
        std::string row;
        for (int x = 0; x < 7; ++x) {
            if (x) row += ' ';
            row += letters[(x + 2 * y) % 3];
        }
        rows.push_back(row);
    }
    return rows;
}

void Set(std::vector<std::string>& rows, int x, int y, char c) { rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(2 * x)] = c; }

// Blue in (x0, y), (x0+1, y), (x0+3, y), (x0+4, y) and (x0+2, y-1): dropping the last into the
// gap makes five in a row.
void Five(std::vector<std::string>& rows, int x0, int y, char c = 'B') {
    for (int dx : {0, 1, 3, 4}) Set(rows, x0 + dx, y, c);
    Set(rows, x0 + 2, y - 1, c);
}
// (x0, y), (x0+1, y) and (x0+2, y-1): dropping the last down makes three.
void Three(std::vector<std::string>& rows, int x0, int y, char c) {
    Set(rows, x0, y, c);
    Set(rows, x0 + 1, y, c);
    Set(rows, x0 + 2, y - 1, c);
}

struct Cell {
    int x, y;
};

TEST(PlayerPolicy, RanksMovesAsAPlayerDoes) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int goalType, goalCount;
        Cell from, to;  // the move it must choose (either order)
        MoveKind kind;
    };
    std::vector<Case> cases;
    {
        // Two special pieces side by side at the top beat a five at the bottom.
        auto rows = Quiet();
        Five(rows, 0, 5);
        Set(rows, 5, 0, '*');
        Set(rows, 6, 0, '|');
        cases.push_back({"a combination beats a five", rows, 3, 30, {5, 0}, {6, 0}, MoveKind::Combination});
    }
    {
        // The goal is green; a green three lies at the bottom, a blue five at the top.
        auto rows = Quiet();
        Five(rows, 1, 1);
        Three(rows, 0, 5, 'G');
        cases.push_back({"a five beats a goal-colour three", rows, 3, 30, {3, 0}, {3, 1}, MoveKind::MakesSpecial});
    }
    {
        // The goal is green: a green three beats a blue one lower down.
        auto rows = Quiet();
        Three(rows, 0, 2, 'G');
        Three(rows, 3, 5, 'B');
        cases.push_back({"a goal-colour three beats a plain one", rows, 3, 30, {2, 1}, {2, 2}, MoveKind::GoalMatch});
    }
    {
        // Two blue threes, no goal colour among them: the lower one.
        auto rows = Quiet();
        Three(rows, 0, 2, 'B');
        Three(rows, 3, 5, 'B');
        cases.push_back({"a move lower on the board wins a tie", rows, 3, 30, {5, 4}, {5, 5}, MoveKind::Match});
    }
    {
        // A row piece under the goal's row goes off in it when swapped up; a blue three lies lower.
        auto rows = Quiet();
        for (int x : {0, 2, 4, 6}) Set(rows, x, 1, 'G');
        Set(rows, 3, 2, '-');
        Three(rows, 0, 5, 'B');
        cases.push_back({"a special that reaches goal pieces beats a match", rows, 3, 30, {3, 2}, {3, 1},
                         MoveKind::SpecialOnGoal});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextLevel level;
        level.rows = c.rows;
        level.goal1Type = c.goalType;
        level.goal1Count = c.goalCount;
        TextWorld w(level);
        ASSERT_TRUE(board_test::Fits(w.Text(), c.rows)) << w.Text();
        const auto moves = autoplay::ScoreMoves(w.grid(), &w.world.level());
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            std::mt19937 draw(seed);
            const auto chosen = autoplay::ChooseMove(moves, draw);
            ASSERT_TRUE(chosen.has_value());
            ASSERT_TRUE(chosen->from);
            const std::set<std::pair<int, int>> got = {{chosen->from->X(), chosen->from->Y()},
                                                       {chosen->to ? chosen->to->X() : -1, chosen->to ? chosen->to->Y() : -1}};
            const std::set<std::pair<int, int>> want = {{c.from.x, c.from.y}, {c.to.x, c.to.y}};
            EXPECT_EQ(got, want);
        }
        MoveKind best = MoveKind::SpecialElsewhere;
        for (const auto& m : moves) best = std::max(best, m.score.kind);
        EXPECT_EQ(best, c.kind);
    }
}

TEST(PlayerPolicy, ScoresEveryLegalMoveAndDrawsAmongEquals) {
    // The quiet board has no move; a lone special piece has its four swaps and a double tap.
    {
        TextLevel level;
        level.rows = Quiet();
        TextWorld w(level);
        EXPECT_TRUE(autoplay::ScoreMoves(w.grid(), &w.world.level()).empty());
        std::mt19937 draw(1);
        EXPECT_FALSE(autoplay::ChooseMove({}, draw).has_value());
    }
    {
        TextLevel level;
        level.rows = Quiet();
        Set(level.rows, 3, 3, '*');
        TextWorld w(level);
        const auto moves = autoplay::ScoreMoves(w.grid(), nullptr);
        ASSERT_EQ(moves.size(), 5u);
        int taps = 0;
        for (const auto& m : moves) {
            taps += m.move.to == nullptr;
            EXPECT_EQ(m.score.kind, MoveKind::SpecialElsewhere) << "no goals: nothing it reaches is wanted";
        }
        EXPECT_EQ(taps, 1);
    }
    {
        // Two blue threes in the same rows: equals, so the seeds pick both.
        TextLevel level;
        level.rows = Quiet();
        Three(level.rows, 0, 3, 'B');
        Three(level.rows, 4, 3, 'G');
        TextWorld w(level);
        const auto moves = autoplay::ScoreMoves(w.grid(), &w.world.level());
        std::set<int> picked;
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            std::mt19937 draw(seed);
            picked.insert(autoplay::ChooseMove(moves, draw)->from->X());
        }
        EXPECT_EQ(picked, (std::set<int>{2, 6}));
    }
}

}  // namespace
