#include <gtest/gtest.h>

#include <algorithm>

#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

// Normal pieces fall, and pass over blocked cells unless told otherwise.
BoardWorld::Options Jumpers(bool normalsJump) {
    return {.author = [normalsJump](game::MyGrid& g) {
        for (const auto& t : g.PieceTemplates)
            if (t.Type == PT::Normal) t.Template->GetComponent<game::MyGamePiece>()->moveByFillBoard = normalsJump;
    }};
}

TEST(Fill, OneStepMovesColumnsDownJumpsBlockedCellsAndMakesNewPieces) {
    struct Case {
        const char* what;
        bool jumpers;
        std::vector<std::string> rows, after;
    };
    const std::vector<Case> cases = {
        {"one cleared cell: the column above moves down one and a new piece falls into row 0", true,
         {"B R G", "G G B", "B B Y", "G Y B", "B . G", "G P B"},
         {"B + G", "G R B", "B G Y", "G B B", "B Y G", "G P B"}},
        {"two cleared cells, jumpers: the column moves down two, new pieces in rows 1 and 0", true,
         {"B R G", "G G B", "B B Y", "G Y B", "B . G", "G . B", "B P G"},
         {"B + G", "G + B", "B R Y", "G G B", "B B G", "G Y B", "B P G"}},
        {"two cleared cells, no jumpers: a new piece in row 5, the column down one, one into row 0", false,
         {"B R G", "G G B", "B B Y", "G Y B", "B . G", "G . B", "B P G"},
         {"B + G", "G R B", "B G Y", "G B B", "B Y G", "G + B", "B P G"}},
        {"a stone, jumpers: the piece above passes over it", true,
         {"B R G", "G S B", "B . Y", "G Y B"},
         {"B + G", "G S B", "B R Y", "G Y B"}},
        {"a stone, no jumpers: a new piece is made right under it", false,
         {"B R G", "G S B", "B . Y", "G Y B"},
         {"B R G", "G S B", "B + Y", "G Y B"}},
        {"row 0 above row 1: one made in row 1, one dropped into row 0", true,
         {"B . G", "G . B", "B G Y"},
         {"B + G", "G + B", "B G Y"}},
        {"a deleted cell: the piece above passes over it", true,
         {"B R G", "G # B", "B . Y", "G Y B"},
         {"B + G", "G # B", "B R Y", "G Y B"}},
        {"a falling obstacle falls", true,
         {"B K G", "G . B", "B G Y"},
         {"B + G", "G K B", "B G Y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows}, Jumpers(c.jumpers));
        EXPECT_TRUE(t.grid().FillStep());
        EXPECT_TRUE(Fits(t.Text(), c.after)) << t.Text();
        // The falls take 1.75 steps; then every piece stands on its cell.
        t.world.Run(0.2);
        for (int x = 0; x < t.grid().xDim; ++x)
            for (int y = 0; y < t.grid().yDim; ++y)
                if (game::MyGamePiece* p = t.At(x, y)) {
                    EXPECT_EQ(glm::vec2(p->transform().position()), t.grid().GetWorldPosition(x, y)) << x << "," << y;
                    EXPECT_EQ(p->X(), x);
                    EXPECT_EQ(p->Y(), y);
                }
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(Fill, NothingToMoveIsAStepWithoutResult) {
    TextWorld t({.rows = {"B R G", "G S B", "B G Y"}});
    const std::string before = t.Text();
    EXPECT_FALSE(t.grid().FillStep());
    EXPECT_EQ(t.Text(), before);
}

TEST(Fill, InverseVisitsTheColumnsOfARowFromTheRightButTheTopRowFromTheLeft) {
    // New pieces are made under both stones in one step; the board's children keep the order
    // they were made in.
    for (bool inverse : {false, true}) {
        SCOPED_TRACE(inverse ? "inverse" : "left to right");
        TextWorld t({.rows = {". G .", "S B S", ". Y .", "G B G"}}, Jumpers(false));
        t.grid().inverse = inverse;
        ASSERT_TRUE(t.grid().FillStep());
        ASSERT_TRUE(Fits(t.Text(), {"+ G +", "S B S", "+ Y +", "G B G"})) << t.Text();
        auto order = [&](int x, int y) { return t.At(x, y)->gameObject().GetSiblingIndex(); };
        EXPECT_EQ(order(0, 2) < order(2, 2), !inverse);
        EXPECT_LT(order(0, 0), order(2, 0));
    }
}

TEST(Fill, ANewPieceThatCouldMatchWithOneSwapIsRecoloured) {
    // The level has yellow and red only. A red dropped into (1,0) would make a row of reds by
    // moving down, so it is redrawn; a yellow could not, and stays.
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        TextWorld t({.rows = {"B . B", "R B R", "G Y G"}, .colours = "2,0,1"}, {.seed = seed});
        ASSERT_TRUE(t.grid().FillStep());
        EXPECT_EQ(t.At(1, 0)->Color(), 0);
    }
    TextWorld t({.rows = {"R G R", "Y R B"}});
    EXPECT_TRUE(t.grid().CheckAvailableMatch(1, 1));   // up into the row of reds
    EXPECT_FALSE(t.grid().CheckAvailableMatch(0, 1));
    EXPECT_FALSE(t.grid().CheckAvailableMatch(1, 0));  // a green has no partner
    EXPECT_EQ(t.Text(), Rows({"R G R", "Y R B"}));     // the table is put back
}

TEST(Fill, ACascadeClearsTheRefillsMatchAndResumesSixStepsLaterThenOpensInput) {
    // The red above the hole falls between two reds.
    TextWorld t({.rows = {"G Y B", "B R G", "R . R", "G B Y"}});
    game::MyGrid& g = t.grid();
    const double dt = 0.01;
    g.StartFill();
    EXPECT_TRUE(g.isFilling);
    EXPECT_FALSE(g.GamePlayEnable);
    // A second fill asked for now changes nothing.
    g.StartFill();
    t.world.Run(0.55, dt);
    EXPECT_EQ(t.At(1, 2)->Type(), PT::Empty);  // the first step comes 0.6 s in
    t.world.Run(0.1, dt);
    EXPECT_EQ(t.At(1, 2)->Type(), PT::Normal);
    EXPECT_TRUE(Fits(t.Text(), {"G + B", "B Y G", "R R R", "G B Y"})) << t.Text();
    t.world.Run(0.1, dt);  // the step that moves nothing clears the match
    EXPECT_TRUE(Fits(t.Text(), {"G + B", "B Y G", ". . .", "G B Y"})) << t.Text();
    t.world.Run(0.5, dt);
    EXPECT_EQ(t.At(1, 2)->Type(), PT::Empty);  // six steps of waiting
    t.world.Run(0.1, dt);
    EXPECT_NE(t.At(1, 2)->Type(), PT::Empty);
    double waited = 0;
    while (g.isFilling && waited < 20) {
        t.world.Run(dt, dt);
        waited += dt;
    }
    EXPECT_TRUE(g.GamePlayEnable);
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            EXPECT_NE(t.At(x, y)->Type(), PT::Empty);
            EXPECT_TRUE(g.GetMatch(t.At(x, y), x, y).empty());
        }
}

TEST(Fill, ASecondFillAskedForDuringAFillChangesNothing) {
    auto play = [](bool askAgain) {
        TextWorld t({.rows = {"G Y B", "B R G", "R . R", "G B Y"}});
        t.grid().StartFill();
        for (int i = 0; i < 300; ++i) {
            if (askAgain && i % 7 == 3) t.grid().StartFill();
            t.world.engine().Frame(0.01);
        }
        return t.Text();
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(Fill, ALostLevelOrAFlyingPlaneKeepsInputClosedAfterTheFill) {
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "lost" : "a plane in the air");
        TextWorld t({.rows = {"G Y B", "B . G", "R G R"}});
        if (which == 0)
            t.world.level().lose = true;
        else
            t.grid().canEnableGamePlayAfterFill = false;
        t.grid().StartFill();
        t.world.Run(2.0);
        EXPECT_FALSE(t.grid().isFilling);
        EXPECT_FALSE(t.grid().GamePlayEnable);
    }
}

// On a level of two colours a new piece never completes a line with the pieces already
// there when the other colour would not (such refills can go on clearing and refilling for
// ever). Either colour is drawn about half the time, so ten seeds show a fault.
TEST(Fill, OnATwoColourLevelANewPieceTakesTheColourThatCompletesNoLine) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int x, y;     // the empty cell
        int allowed;  // the colour the new piece must have
    };
    const std::vector<Case> cases = {
        {"dropped into the top row after two of a colour", {"Y Y . R", "R R Y R", "Y R R Y"}, 2, 0, 1},
        {"dropped on top of two of a colour", {"R . Y", "Y R R", "R R Y"}, 1, 0, 0},
        {"made inside a gap under a stone, between two of a colour",
         {"R S Y R", "Y . Y R", "R Y R Y"}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> seen(5, 0);
        for (std::uint32_t seed = 1; seed <= 10; ++seed) {
            BoardWorld::Options o = Jumpers(true);
            o.seed = seed;
            TextWorld t({.rows = c.rows, .colours = "2,0,1"}, o);
            ASSERT_TRUE(t.grid().FillStep());
            const game::MyGamePiece* made = t.At(c.x, c.y);
            ASSERT_TRUE(made && made->type == PT::Normal) << t.Text();
            ASSERT_GE(made->color, 0);
            ASSERT_LT(made->color, 5);
            ++seen[static_cast<std::size_t>(made->color)];
        }
        EXPECT_EQ(seen[static_cast<std::size_t>(c.allowed)], 10) << "the colour that completes no line";
    }
}

}  // namespace
}  // namespace board_test
