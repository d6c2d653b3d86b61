/*
 * Plays the search for a move to hint on small boards written as text, one letter for a piece. The
 * first test asks about single moves; the others run the whole search, either by calling it or by
 * letting idle time pass, then read what the player would see: animator states, tints, goal counts
 * and the board as text. Calls to the search are followed by a short run of the world before the
 * animators are read. A board with no move at all leads to a reshuffle, which the later tests time
 * and separate from ordinary removals.
 */
#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

// Gives an empty string for a missing piece, a piece without an animator and a switched-off
// animator alike, so "" means that no hint is playing.
std::string State(game::MyGamePiece* p) {
    engine::Animator* a = p ? p->animator() : nullptr;
    return a && a->enabled() ? a->currentStateName() : "";
}

// Nothing here is checked for null, so the cell asked about must hold a piece that has the
// background child.
engine::Color Tint(game::MyGamePiece* p) {
    return p->gameObject().Find("Background For Help")->GetComponent<engine::SpriteRenderer>()->color;
}

TEST(Hint, OneMoveIsACandidateByTheFourAcceptanceRules) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        // The kind is the direction of the move: 1 right, 2 left, 3 down, 4 up. In "R G R R" the
        // red at column 0 moves right to column 1 and stands beside columns 2 and 3, which gives
        // 3. In the case of five, the red goes down between two pairs: 2 + 1 + 2.
        int x, y, kind;
        std::size_t size;  // 0: none
    };
    const std::vector<Case> cases = {
        {"three ahead of a move to the right", {"R G R R"}, 0, 0, 1, 3},
        {"three ahead of a move to the left", {"R R G R"}, 3, 0, 2, 3},
        {"three ahead of a move down", {"R", "G", "R", "R"}, 0, 0, 3, 3},
        {"three ahead of a move up", {"R", "R", "G", "R"}, 0, 3, 4, 3},
        {"between two of its colour across a move to the right", {"Y R B", "R G Y", "B R G"}, 0, 1, 1, 3},
        {"between two of its colour across a move down", {"B R B", "R Y R", "G B G"}, 1, 0, 3, 3},
        {"an L of two plus one", {"R G R", "Y R B"}, 0, 0, 1, 0},
        {"two across the move on one side only", {"Y R B", "R G Y", "B P G"}, 0, 1, 1, 0},
        {"five across a move down", {"B G R B G", "R R G R R"}, 2, 0, 3, 5},
        {"the move's own old cell is not looked at", {"R R G B"}, 1, 0, 1, 0},
        {"onto a special piece", {"R - R R"}, 0, 0, 1, 0},
        {"onto a deleted cell", {"R # R R"}, 0, 0, 1, 0},
        {"a run ahead stops at a deleted cell", {"R G # R R"}, 0, 0, 1, 0},
        {"off the board", {"G R R"}, 0, 0, 2, 0},
        {"a direction outside 1 to 4", {"R G R R"}, 0, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        const auto match = t.grid().FindAvailableMatches(c.x, c.y, c.kind);
        // An assertion that ends the test, because front() below must not be called on an empty
        // match.
        ASSERT_EQ(match.size(), c.size);
        if (c.size > 0) {
            EXPECT_EQ(match.front(), t.At(c.x, c.y)) << "the moving piece comes first";
        }
    }
}

TEST(Hint, OfTwoMovesOfThreeTheLastFoundIsHintedWithItsDirectionAndTints) {
    // Two moves make three: Y(0) to the right and Y(4) to the right.
    TextWorld t({.rows = {"R G R R Y B Y Y"}});
    game::MyGrid& g = t.grid();
    EXPECT_TRUE(g.FindBestMatch());
    ASSERT_EQ(g.Matches.size(), 2u);
    // Both matches have three pieces, so a tie goes to the later one: index 1 of the two.
    EXPECT_EQ(g.BestMatchNumber, 1);
    EXPECT_EQ(g.BestMatchElementsCount, 3);
    t.world.Run(1.0 / 60);
    EXPECT_EQ(State(t.At(4, 0)), "HelpRight");
    EXPECT_EQ(State(t.At(6, 0)), "Help");
    EXPECT_EQ(State(t.At(7, 0)), "Help");
    EXPECT_NE(State(t.At(0, 0)), "HelpRight");
    EXPECT_TRUE(g.isHelpShowing);

    // The piece that moves keeps an opaque white background; the pieces it would join get the tint
    // of their colour with an alpha of 1/255.
    const engine::Color white = Tint(t.At(4, 0));
    EXPECT_EQ(white.r, 1.0f);
    EXPECT_EQ(white.a, 1.0f);
    const engine::Color yellow = Tint(t.At(6, 0));  // colour 0
    EXPECT_FLOAT_EQ(yellow.r, 1.0f);
    EXPECT_FLOAT_EQ(yellow.g, 218 / 255.0f);
    EXPECT_FLOAT_EQ(yellow.b, 120 / 255.0f);
    EXPECT_FLOAT_EQ(yellow.a, 1 / 255.0f);
}

TEST(Hint, TheTintFollowsTheColourOfEachLitPiece) {
    const char letters[] = "YRPGB";
    const float expected[5][3] = {{255, 218, 120}, {255, 164, 159}, {255, 128, 244}, {180, 177, 255}, {143, 255, 135}};
    for (int c = 0; c < 5; ++c) {
        SCOPED_TRACE(c);
        // The filler is the next letter, wrapping round at the end: for c = 4 the row is "B Y B
        // B". The tint is read at column 2, since the piece at column 0 is the one that moves.
        const std::string l(1, letters[c]);
        const std::string o(1, letters[(c + 1) % 5]);
        // The only move: the piece at (0,0) to the right, in front of two of its colour.
        TextWorld t({.rows = {l + " " + o + " " + l + " " + l}});
        ASSERT_TRUE(t.grid().FindBestMatch());
        const engine::Color tint = Tint(t.At(2, 0));
        EXPECT_FLOAT_EQ(tint.r, expected[c][0] / 255.0f);
        EXPECT_FLOAT_EQ(tint.g, expected[c][1] / 255.0f);
        EXPECT_FLOAT_EQ(tint.b, expected[c][2] / 255.0f);
    }
}

TEST(Hint, AMoveOfFiveBeatsEarlierAndLaterMovesOfThree) {
    TextWorld t({.rows = {"B G R B G R G R R", "R R G R R Y B Y B"}});
    game::MyGrid& g = t.grid();
    ASSERT_TRUE(g.FindBestMatch());
    ASSERT_GT(g.Matches.size(), 1u);
    EXPECT_EQ(g.BestMatchElementsCount, 5);
    // The five is the red at (2,0) moving down between two pairs of reds. A three found after it,
    // such as the red at (5,0) moving right, must not replace it: the later match wins only among
    // equals.
    EXPECT_LT(g.BestMatchNumber, static_cast<int>(g.Matches.size()) - 1) << "a later three was found";
    t.world.Run(1.0 / 60);
    EXPECT_EQ(State(t.At(2, 0)), "HelpBottom");
}

TEST(Hint, ABoardWhoseOnlyMoveIsWithASpecialPieceHintsItWithKindZeroAndIsNotReshuffled) {
    const std::vector<std::string> rows = {"R G - B Y"};
    TextWorld t({.rows = rows});
    game::MyGrid& g = t.grid();
    // No colour occurs twice in this row, so the special piece is the only thing to hint. The
    // search then returns true with Matches empty, so a true result does not promise an entry
    // there.
    EXPECT_EQ(g.CheckAvailableSpecialPiece(), t.At(2, 0));
    EXPECT_TRUE(g.FindBestMatch());
    EXPECT_TRUE(g.Matches.empty());
    t.world.Run(1.0 / 60);
    EXPECT_EQ(State(t.At(2, 0)), "Help");
    // Longer than the 2.5 s after which a dead board is reshuffled.
    t.world.Run(3.0);
    EXPECT_EQ(t.Text(), Rows(rows));
}

// A board without moves and without special pieces; the goal is yellow.
TextLevel DeadBoard() {
    // No colour has three pieces here, so no move can make a line. The colour list reads "two
    // colours, 1 and 2": refills never bring yellow (0), and a board without a Y shows that the
    // reshuffle took place.
    return {.rows = {"Y G B Y R G"}, .goal1Type = 0, .goal1Count = 5, .colours = "2,1,2"};
}

TEST(Hint, ADeadBoardIsReshuffledAfterTwoAndAHalfIdleSecondsWithoutGoalCredit) {
    TextWorld t(DeadBoard());
    game::MyGrid& g = t.grid();
    t.world.Run(2.2);
    EXPECT_EQ(t.Text(), Rows(DeadBoard().rows)) << "not before 2.5 s";
    t.world.Run(2.0);
    EXPECT_EQ(t.Text().find('Y'), std::string::npos) << t.Text();
    // Two yellow pieces went in the reshuffle, yet the goal still stands at 5.
    EXPECT_EQ(t.world.level().Goal1Number, 5);
    EXPECT_FALSE(g.isClearedByDeadLock);

    // A later removal counts again, once the refill has settled.
    for (int i = 0; i < 100 && !g.GamePlayEnable; ++i) t.world.Run(0.1);
    // The loop above gives up after 10 s of play, so a board that never opens its input fails
    // here.
    ASSERT_TRUE(g.GamePlayEnable);
    t.Apply({"Y Y R Y P R"});
    // Pressing the yellow at column 3 and entering column 2 swaps the two, which gives "Y Y Y R":
    // three yellows go and the goal falls from 5 to 2.
    t.grid().PressPiece(t.At(3, 0));
    t.At(2, 0)->OnPointerEnter();
    t.world.Run(2.0);
    EXPECT_EQ(t.world.level().Goal1Number, 2);
}

TEST(Hint, OnlyTheReshufflesOwnRemovalsAreLeftOutOfTheGoals) {
    TextWorld t(DeadBoard());
    game::MyGrid& g = t.grid();
    // Kept out of the reshuffle, then removed while the reshuffled pieces still play out.
    t.At(3, 0)->clearByResetBoard = false;
    // Called directly, so the reshuffle starts without the idle wait.
    EXPECT_FALSE(g.FindBestMatch());
    t.world.Run(1.0 / 60);
    ASSERT_NE(t.At(3, 0), nullptr);
    t.world.engine().Destroy(t.At(3, 0)->gameObject());
    t.world.Run(1.0 / 60);
    // Of the two yellows only this one, destroyed by hand, counts: 5 becomes 4. The one at column
    // 0 went with the reshuffle.
    EXPECT_EQ(t.world.level().Goal1Number, 4) << "removed outside the reshuffle's frame";
    t.world.Run(2.0);
    EXPECT_EQ(t.world.level().Goal1Number, 4) << "the reshuffled yellow piece does not count";
    EXPECT_FALSE(g.isClearedByDeadLock);
}

TEST(Hint, WithHelpSwitchedOffNoHintIsShownAndADeadBoardStays) {
    TextWorld t(DeadBoard());
    game::MyGrid& g = t.grid();
    g.EnableHelp(false);
    // More than twice the usual wait of 2.5 s, so the board stays because help is off and not
    // because time was short.
    t.world.Run(6.0);
    EXPECT_EQ(t.Text(), Rows(DeadBoard().rows));
    EXPECT_FALSE(g.isHelpShowing);
    g.EnableHelp(true);
    t.world.Run(3.0);
    EXPECT_EQ(t.Text().find('Y'), std::string::npos);
}

TEST(Hint, AHintStopsAtTheEndOfItsCycleOnceInputIsHeldOrHelpIsOff) {
    TextWorld t({.rows = {"R G R R"}});
    game::MyGrid& g = t.grid();
    // The search is not called here: the hint comes up by itself once the idle time has passed.
    t.world.Run(2.6);
    ASSERT_EQ(State(t.At(0, 0)), "HelpRight");
    g.EnableHelp(false);
    t.world.Run(0.1);
    // Switching help off only marks the piece; its animation goes on until the cycle is over, and
    // by 1.2 s later the state reads empty.
    EXPECT_TRUE(t.At(0, 0)->StopAfterEnd);
    EXPECT_EQ(State(t.At(0, 0)), "HelpRight") << "the cycle plays to its end";
    t.world.Run(1.2);
    EXPECT_EQ(State(t.At(0, 0)), "");
}

}  // namespace
}  // namespace board_test
