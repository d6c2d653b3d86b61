#include <gtest/gtest.h>

#include <set>

#include "board/MySpecialPiece.h"
#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

constexpr double kStep = 0.01;  // frames of 10 ms of game time

// The letter of cell (x, y) as Text() writes it.
char Letter(TextWorld& t, int x, int y) {
    return t.Text()[static_cast<std::size_t>(y * 2 * t.grid().xDim + 2 * x)];
}

void SetOff(TextWorld& t, int x, int y) {
    auto* s = dynamic_cast<game::MySpecialPiece*>(t.At(x, y));
    ASSERT_NE(s, nullptr) << x << "," << y;
    s->DoOperation();
}

// Game time at which each watched cell first shows another letter than it shows now, and the
// letter it then shows; time -1 when it did not change within `seconds`.
struct Change {
    double time = -1;
    char became = '?';
};
std::vector<Change> Watch(TextWorld& t, const std::vector<std::pair<int, int>>& cells, double seconds) {
    std::vector<char> before;
    for (auto [x, y] : cells) before.push_back(Letter(t, x, y));
    std::vector<Change> out(cells.size());
    for (int n = 1; n * kStep <= seconds + 1e-9; ++n) {
        t.world.engine().Frame(kStep);
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (out[i].time < 0 && Letter(t, cells[i].first, cells[i].second) != before[i])
                out[i] = {n * kStep, Letter(t, cells[i].first, cells[i].second)};
    }
    return out;
}

TEST(SpecialEffects, ABombVisitsTheDiamondClippedByTheBoardAndSkipsDeletedCells) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int x, y;
        std::vector<std::string> after;  // 0.05 s after it went off
    };
    const std::vector<std::string> full = {
        "Y R G B P",
        "G B P Y R",
        "P Y R G B",
        "R G B P Y",
        "B P Y R G",
    };
    auto with = [&full](int x, int y) {
        std::vector<std::string> r = full;
        r[static_cast<std::size_t>(y)][static_cast<std::size_t>(2 * x)] = '*';
        return r;
    };
    const std::vector<Case> cases = {
        {"top-left corner: six cells", with(0, 0), 0, 0,
         {". . . B P", ". . P Y R", ". Y R G B", "R G B P Y", "B P Y R G"}},
        {"bottom-right corner: six cells", with(4, 4), 4, 4,
         {"Y R G B P", "G B P Y R", "P Y R G .", "R G B . .", "B P . . ."}},
        {"middle of the top row: nine cells", with(2, 0), 2, 0,
         {". . . . .", "G . . . R", "P Y . G B", "R G B P Y", "B P Y R G"}},
        {"the centre: all thirteen", with(2, 2), 2, 2,
         {"Y R . B P", "G . . . R", ". . . . .", "R . . . Y", "B P . R G"}},
        {"deleted cells in the diamond stay deleted", {"* R # B", "# B P Y", "P Y R G"}, 0, 0,
         {". . # B", "# . P Y", ". Y R G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        SetOff(t, c.x, c.y);
        // Only its own cell is emptied at once; the diamond waits 0.05 s.
        std::vector<std::string> atOnce = c.rows;
        atOnce[static_cast<std::size_t>(c.y)][static_cast<std::size_t>(2 * c.x)] = '.';
        t.world.Run(0.04, kStep);
        EXPECT_EQ(t.Text(), Rows(atOnce));
        t.world.Run(0.02, kStep);
        EXPECT_EQ(t.Text(), Rows(c.after));
        EXPECT_FALSE(t.grid().GamePlayEnable);
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(SpecialEffects, ARowPassQueuesTheSpecialPiecesItCrossesAndTheChainSetsThemOffInOrder) {
    // The row piece at the left of the bottom row; two lightning pieces and a column piece
    // further along it. Lightning starts no chain of its own, so the first chain alone paces them.
    TextWorld t({.rows = {"Y R G B P", "G B P Y R", "P Y R G B", "- @ B @ |"}});
    SetOff(t, 0, 3);
    const auto changes = Watch(t, {{1, 3}, {2, 3}, {3, 3}, {4, 3}}, 0.6);
    // The normal piece between them is cleared by the pass itself; the special pieces stay
    // until the chain reaches them: 0.05 s after the row piece, then 0.2 s apart, left to right.
    EXPECT_NEAR(changes[1].time, 0.05, kStep + 1e-9);
    EXPECT_NEAR(changes[0].time, 0.05, kStep + 1e-9);
    EXPECT_NEAR(changes[2].time - changes[0].time, 0.2, kStep + 1e-9);
    EXPECT_NEAR(changes[3].time - changes[2].time, 0.2, kStep + 1e-9);
    for (const Change& c : changes) EXPECT_EQ(c.became, '.');
    EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
}

TEST(SpecialEffects, ARowPassTakesOneStageFromAnObstacleAndRemovesItAtItsLastStage) {
    struct Case {
        const char* what;
        char obstacle;
        char after;      // the cell 0.05 s after the row piece went off
        int stageAfter;  // its stage then, when it stays
    };
    const std::vector<Case> cases = {
        {"two stages: keeps one", '2', '2', 0},
        {"three stages: keeps two", '3', '3', 1},
        {"one stage: removed", 'N', '.', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string row = "- G ? B Y";
        row[4] = c.obstacle;
        TextWorld t({.rows = {"Y R G B P", "G B P Y R", row, "R G B P Y"}});
        const int before = t.At(2, 2)->currentStep;
        t.world.Run(0.02, kStep);
        SetOff(t, 0, 2);
        t.world.Run(0.06, kStep);
        std::string cleared = ". . ? . .";
        cleared[4] = c.after;
        EXPECT_EQ(t.Text(), Rows({"Y R G B P", "G B P Y R", cleared, "R G B P Y"}));
        if (c.after != '.') {
            EXPECT_EQ(before - t.At(2, 2)->currentStep, 1);
            EXPECT_EQ(t.At(2, 2)->currentStep, c.stageAfter);
        }
    }
}

// The colours (letters) of the normal pieces that were at cells now emptied, outside row `skip`.
std::set<char> Vanished(TextWorld& t, const std::vector<std::string>& rows, int skip) {
    std::set<char> out;
    for (int y = 0; y < t.grid().yDim; ++y)
        for (int x = 0; x < t.grid().xDim; ++x) {
            const char was = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(2 * x)];
            if (y != skip && Letter(t, x, y) == '.') out.insert(was);
        }
    return out;
}

TEST(SpecialEffects, LightningSetOffByTheChainClearsARandomAvailableColourAndSwappedTheSwappedPiecesColour) {
    // Set off by the chain: the colour is drawn from the level's colours (here red, green and
    // red), not from the pieces around it. Over a few seeds more than one colour comes up.
    const std::vector<std::string> rows = {"Y R P G B", "G B Y R P", "- @ R B Y", "P Y B P G"};
    std::set<char> seen;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        TextWorld t({.rows = rows, .colours = "3,1,3,4"}, {.seed = seed});
        SetOff(t, 0, 2);
        t.world.Run(0.11, kStep);  // the row at 0.05, the lightning's colour at 0.10
        const std::set<char> gone = Vanished(t, rows, 2);
        ASSERT_EQ(gone.size(), 1u) << t.Text();
        const char colour = *gone.begin();
        EXPECT_NE(std::string("RGB").find(colour), std::string::npos) << colour;
        // Every piece of that colour outside the row went, and nothing else.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                if (y == 2) continue;
                EXPECT_EQ(rows[y][2 * x] == colour, Letter(t, x, y) == '.') << x << "," << y;
            }
        seen.insert(colour);
    }
    EXPECT_GE(seen.size(), 2u);

    // Swapped with a normal piece, whichever was dragged: that piece's colour, every time.
    struct Case {
        const char* what;
        std::uint32_t seed;
        bool dragLightning;
    };
    const std::vector<std::string> swapRows = {"Y R P G B", "G @ Y R P", "P G R B Y", "R Y B P G"};
    for (const Case& c : std::vector<Case>{{"the normal piece dragged", 1, false},
                                           {"the lightning dragged", 1, true},
                                           {"another seed", 5, true}}) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = swapRows}, {.seed = c.seed});
        game::MyGamePiece* lightning = t.At(1, 1);
        game::MyGamePiece* red = t.At(1, 0);
        game::MyGamePiece* pressed = c.dragLightning ? lightning : red;
        game::MyGamePiece* entered = c.dragLightning ? red : lightning;
        t.grid().PressPiece(pressed);
        entered->OnPointerEnter();
        t.world.Run(0.06, kStep);
        // The pieces changed places; the red in (1, 0) and every other red went, the lightning too.
        EXPECT_EQ(t.Text(), Rows({"Y . P G B", "G . Y . P", "P G . B Y", ". Y B P G"}));
        EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
    }
}

TEST(SpecialEffects, LightningWithAStripeAlternatesRowAndColumnPiecesAcrossCombinations) {
    // Every colour appears several times; whichever colour is drawn, its pieces turn into row and
    // column pieces in column-major order, 0.1 s apart, continuing the count from the combination before.
    const std::vector<std::vector<std::string>> boards = {
        {"@ - Y R P", "G B P Y R", "Y R G B P", "P G B Y R", "B P R G B"},
        {"G B P Y R", "- @ Y R P", "Y R G B P", "P G B Y R", "B P R G B"},
    };
    TextWorld t({.rows = boards[0]});
    game::MyGrid& g = t.grid();
    EXPECT_EQ(g.b, 0);
    int made = 0;
    for (std::size_t round = 0; round < boards.size(); ++round) {
        SCOPED_TRACE(round);
        if (round > 0) t.Apply(boards[round]);
        const auto& rows = boards[round];
        // The lightning at (0, 0) dragged onto the row piece, then the row piece onto the lightning.
        game::MyGamePiece* first = round == 0 ? t.At(0, 0) : t.At(0, 1);
        game::MyGamePiece* second = round == 0 ? t.At(1, 0) : t.At(1, 1);
        g.PressPiece(first);
        second->OnPointerEnter();
        EXPECT_EQ(Letter(t, 0, static_cast<int>(round)), '.') << t.Text();  // gone at once
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) cells.emplace_back(x, y);
        const auto changes = Watch(t, cells, 0.65);  // up to six pieces of one colour
        // The colour drawn: the first cell turned into a special piece.
        double firstTime = 1e9;
        char colour = '?';
        for (std::size_t i = 0; i < cells.size(); ++i)
            if ((changes[i].became == '-' || changes[i].became == '|') && changes[i].time < firstTime) {
                firstTime = changes[i].time;
                colour = rows[cells[i].second][2 * cells[i].first];
            }
        ASSERT_NE(colour, '?') << t.Text();
        int k = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const char was = rows[cells[i].second][2 * cells[i].first];
            if (was != colour) continue;
            SCOPED_TRACE(testing::Message() << cells[i].first << "," << cells[i].second);
            EXPECT_EQ(changes[i].became, (made + k) % 2 == 0 ? '-' : '|');
            EXPECT_NEAR(changes[i].time, 0.05 + 0.1 * k, kStep + 1e-9);
            ++k;
        }
        EXPECT_GE(k, 2);
        made += k;
        EXPECT_EQ(g.b, made);
        // Let the new pieces go off and the board settle before the next combination.
        for (int n = 0; n < 3000 && !g.GamePlayEnable; ++n) t.world.engine().Frame(1.0 / 60);
        ASSERT_TRUE(g.GamePlayEnable);
        t.world.Run(0.5);
    }
    EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
}

}  // namespace
}  // namespace board_test
