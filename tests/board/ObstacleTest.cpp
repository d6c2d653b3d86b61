/*
 * Builds small boards from rows of text and checks what clearing pieces does to staged obstacles
 * and to the level's goal counters. The obstacle tests run one match pass over the whole board,
 * while the goal tests clear or destroy chosen pieces directly. Goal numbers are read only after
 * frames have run, because a piece is counted later than the call that clears it. Each case builds
 * its own world, so no counter or flag carries over.
 */
#include <gtest/gtest.h>

#include "engine/AudioLog.h"
#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

TEST(Obstacle, MatchesHitTheirOrthogonalNeighboursOncePerMatch) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        // Stages count down to 0, and a digit n on the board starts at n - 1: the 3 inside the L
        // starts at 2 and one hit leaves 1, although two of its neighbours are in the match.
        std::vector<std::pair<std::pair<int, int>, int>> stages;  // cell, its stage after the pass
    };
    const std::vector<Case> cases = {
        {"above the middle of three: one hit; diagonal: none",
         {"G 2 B 2", "R R R Y", "B G Y G"},
         {{{1, 0}, 0}, {{3, 0}, 1}}},
        {"in the inner corner of an L of five: one hit", {"R G B", "R 3 Y", "R R R"}, {{{1, 1}, 1}}},
        {"between two matches of one pass: two hits", {"R R R G", "Y 3 B P", "G G G B"}, {{{1, 1}, 0}}},
        {"a stone is not hit by matches", {"G S B", "R R R", "B G Y"}, {{{1, 0}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        ASSERT_TRUE(t.grid().ClearAllValidMatches(false));
        for (const auto& [cell, stage] : c.stages) {
            game::MyGamePiece* p = t.At(cell.first, cell.second);
            // A piece at stage 0 is still on the board; it takes one more hit to break it.
            ASSERT_NE(p->Type(), PT::Empty);
            EXPECT_EQ(p->currentStep, stage) << cell.first << "," << cell.second;
        }
        EXPECT_TRUE(t.grid().completeList.empty());
    }
}

TEST(Obstacle, AnObstacleAtItsLastStageBreaksAndTheFillMovesPiecesIntoItsCell) {
    TextWorld t({.rows = {"G B Y", "R R R", "P N B", "B G P"}, .goal1Type = 12, .goal1Count = 3});
    auto& audio = t.world.engine().Shared<engine::AudioLog>();
    // Taken as a baseline, so that only sounds played by the pass below are compared.
    const int crunches = audio.Count(engine::AudioEvent::Kind::OneShot, "nut_crack");
    ASSERT_TRUE(t.grid().ClearAllValidMatches(false));
    EXPECT_EQ(t.Text(), Rows({"G B Y", ". . .", "P . B", "B G P"}));
    EXPECT_EQ(audio.Count(engine::AudioEvent::Kind::OneShot, "nut_crack") - crunches, 1);
    t.world.engine().Frame(1.0 / 60);
    EXPECT_EQ(t.world.level().Goal1Number, 2);  // broken at once, counted at the end of the frame
    // The match pass leaves its holes open, as the text above shows, so the fill has to be started
    // here.
    t.grid().StartFill();
    t.world.Run(5);
    EXPECT_TRUE(t.grid().GamePlayEnable);
    EXPECT_TRUE(Fits(t.Text(), {"+ + +", "+ + +", "+ + +", "+ + +"})) << t.Text();
}

TEST(Goals, AGoalCountsDownToZeroOnceAndIsCompletedByThePieceThatEndsIt) {
    // Three walnuts and two two-stage walnuts (of the walnut family), and a spare.
    TextWorld t({.rows = {"N Y N", "2 R 2", "N 3 G"}, .goal1Type = 12, .goal1Count = 5});
    game::LevelManager& lm = t.world.level();
    const std::vector<std::pair<int, int>> walnuts = {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}};
    std::vector<int> counts;
    for (auto [x, y] : walnuts) {
        // Checked before each clear: the goal must be open until the fifth clear brings it to 0,
        // and complete before the sixth.
        EXPECT_EQ(lm.IsGoal1Complete, !counts.empty() && counts.back() == 0);
        t.At(x, y)->Clear(true);
        t.world.Run(0.3);  // the clear animation, then the object goes
        counts.push_back(lm.Goal1Number);
    }
    // A two-stage walnut cleared outright counts once, not once per stage, and the spare leaves
    // the count at 0 instead of -1.
    EXPECT_EQ(counts, (std::vector<int>{4, 3, 2, 1, 0, 0}));
    EXPECT_TRUE(lm.IsGoal1Complete);
    EXPECT_FALSE(t.grid().GamePlayEnable);  // the only goal: the level is won, input closes
    // Other pieces never counted.
    t.At(1, 1)->Clear(true);
    t.world.Run(0.3);
    EXPECT_EQ(lm.Goal1Number, 0);
}

TEST(Goals, ColourGoalsCountTheirColourTheSecondGoalOnlyInATwoGoalLevelAndReshuffledPiecesNot) {
    struct Case {
        const char* what;
        bool twoGoals;
        bool deadlock;
        int goal1, goal2;  // after clearing two reds and a blue
    };
    const std::vector<Case> cases = {
        {"one goal", false, false, 3, 4},
        {"two goals", true, false, 3, 3},
        {"removed by a reshuffle", true, true, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = {"R G B", "G R Y"}, .goal1Type = 1, .goal1Count = 5, .twoGoals = c.twoGoals,
                     .goal2Type = 4, .goal2Count = 4});
        // Must be set before the clears: with it on, the two reds and the blue leave the goals at
        // 5 and 4.
        t.grid().isClearedByDeadLock = c.deadlock;
        t.At(0, 0)->Clear(true);
        t.At(1, 1)->Clear(true);
        t.At(2, 0)->Clear(true);
        t.world.Run(0.3);
        EXPECT_EQ(t.world.level().Goal1Number, c.goal1);
        EXPECT_EQ(t.world.level().Goal2Number, c.goal2);
    }
}

TEST(Goals, PiecesOfABoardBeingRebuiltCountForNothing) {
    TextWorld t({.rows = {"R G B", "G R Y"}, .goal1Type = 1, .goal1Count = 5});
    game::MyGrid& g = t.grid();
    g.SetEnabled(false);
    engine::GameObject& board = g.gameObject();
    // Walking forward by index relies on destroyed children staying in the list until later.
    for (int i = 0; i < board.childCount(); ++i) t.world.engine().Destroy(*board.GetChild(i));
    g.SetEnabled(true);
    t.world.engine().Frame(1.0 / 60);
    // Two of the destroyed pieces are red, so counting them would have left 3.
    EXPECT_EQ(t.world.level().Goal1Number, 5);
}

}  // namespace
}  // namespace board_test
