#include <gtest/gtest.h>

#include "board/MySpecialPiece.h"
#include "engine/AudioLog.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "tests/board/TextBoard.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;
using Kind = engine::AudioEvent::Kind;

// Every cell of a row and of a column differs from its neighbours: no match anywhere.
const std::vector<std::string> kCalm = {
    "Y R G B P",
    "G B P Y R",
    "P Y R G B",
    "R G B P Y",
    "B P Y R G",
};

void Tap(BoardWorld& w, int x, int y) {
    engine::Engine& e = w.engine();
    e.input.PressPointer(Screen(w, x, y));
    e.Frame(1.0 / 60);
    e.input.ReleasePointer(Screen(w, x, y));
    e.Frame(1.0 / 60);
}

TEST(Swap, TwoNormalPiecesSwapWhenEitherMatchesAndSlideBackOtherwise) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int fx, fy, tx, ty;
        bool glove;
        std::vector<std::string> after;  // right after the drag
        int movesCharged;
        bool refused;  // the impossible-move sound, and back after 0.2 s
    };
    const std::vector<std::string> board = {
        "Y R Y Y G",
        "G B G B P",
        "B P B P R",
    };
    const std::vector<Case> cases = {
        {"the dragged piece matches in its new cell", board, 0, 0, 1, 0, false,
         {"R . . . G", "G B G B P", "B P B P R"}, 1, false},
        {"only the dragged-onto piece matches", board, 1, 0, 0, 0, false,
         {"R . . . G", "G B G B P", "B P B P R"}, 1, false},
        {"no match: out and back", board, 4, 1, 4, 0, false,
         {"Y R Y Y P", "G B G B G", "B P B P R"}, 0, true},
        {"diagonal: nothing", board, 0, 0, 1, 1, false, board, 0, false},
        {"two cells away: nothing", board, 0, 0, 2, 0, false, board, 0, false},
        {"an obstacle: nothing", {"Y S Y", "G B G"}, 1, 1, 1, 0, false, {"Y S Y", "G B G"}, 0, false},
        {"the glove swaps an obstacle for free", {"Y S Y", "G B G"}, 1, 1, 1, 0, true, {"Y B Y", "G S G"}, 0, false},
        {"the glove swaps without a match and keeps it", board, 4, 1, 4, 0, true,
         {"Y R Y Y P", "G B G B G", "B P B P R"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextWorld t({.rows = c.rows});
        t.grid().glove = c.glove;
        auto& audio = t.world.engine().Shared<engine::AudioLog>();
        Drag(t.world, c.fx, c.fy, c.tx, c.ty);
        EXPECT_EQ(t.Text(), Rows(c.after));
        EXPECT_EQ(t.world.level().CurrentMoveNumber, 20 - c.movesCharged);
        EXPECT_EQ(audio.Count(Kind::OneShot, "impossible_move"), c.refused ? 1 : 0);
        EXPECT_FALSE(t.grid().glove);
        if (c.after != c.rows) {
            EXPECT_EQ(t.grid().pressedPiece.get(), nullptr);  // a swap forgets the drag
        }
        t.world.Run(0.35);
        if (c.refused) {
            EXPECT_EQ(t.Text(), Rows(c.rows));
            EXPECT_TRUE(t.grid().GamePlayEnable);
            EXPECT_EQ(glm::vec2(t.At(c.fx, c.fy)->transform().position()), t.grid().GetWorldPosition(c.fx, c.fy));
        }
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(Swap, ARefusedSwapDoesNotSlideBackPiecesAMatchHasTakenMeanwhile) {
    // The refused swap of (0, 0) and (1, 0) is still waiting to slide back when the next
    // swap matches the column through (1, 0): the piece standing there is cleared, so
    // there is nothing to slide back, and the board must refill whole.
    TextWorld t({.rows = {"G Y B R", "Y R G B", "B G R Y"}});
    Drag(t.world, 0, 0, 1, 0);
    Drag(t.world, 1, 1, 2, 1);
    EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
    t.world.Run(4.0);
    ASSERT_TRUE(t.grid().GamePlayEnable);
    EXPECT_TRUE(Fits(t.Text(), {"+ + + +", "+ + + +", "+ + + +"})) << t.Text();
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            game::MyGamePiece* p = t.At(x, y);
            ASSERT_NE(p, nullptr) << x << "," << y;
            EXPECT_EQ(p->X(), x);
            EXPECT_EQ(p->Y(), y);
        }
}

TEST(Swap, ATouchedSpecialPieceFiresOnTheSecondTouchOfTheSamePiece) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> taps;
        bool bombFired, rowFired;
    };
    // A bomb at (1,1) and a row piece at (3,1), not neighbours.
    const std::vector<Case> cases = {
        {"A, A", {{1, 1}, {1, 1}}, true, false},
        {"A, B, A", {{1, 1}, {3, 1}, {1, 1}}, true, false},
        {"A, B, B", {{1, 1}, {3, 1}, {3, 1}}, false, false},
        {"A alone", {{1, 1}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = kCalm;
        rows[1] = "G * P - R";
        TextWorld t({.rows = rows});
        for (auto [x, y] : c.taps) Tap(t.world, x, y);
        EXPECT_EQ(t.At(1, 1)->Type() != PT::Bomb, c.bombFired);
        EXPECT_EQ(t.At(3, 1)->Type() != PT::Clear_Row, c.rowFired);
        EXPECT_EQ(t.world.level().CurrentMoveNumber, c.bombFired ? 19 : 20);
        EXPECT_TRUE(t.grid().PlayerPlayed == c.bombFired);
        if (c.bombFired) {
            // The diamond around (1,1); the row piece it reached goes off next.
            t.world.Run(0.1);
            EXPECT_EQ(t.Text(), Rows({". . . B P", ". . . . .", ". . . G B", "R . B P Y", "B P Y R G"}));
        }
    }
}

TEST(Swap, ANormalPieceSwappedWithALightningClearsItsOwnColour) {
    TextWorld t({.rows = {"R @ G B", "G B R Y", "R Y B G"}});
    auto& audio = t.world.engine().Shared<engine::AudioLog>();
    Drag(t.world, 1, 0, 0, 0);
    EXPECT_EQ(audio.Count(Kind::OneShot, "clear_all"), 1);
    EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
    t.world.Run(0.06);
    EXPECT_EQ(t.Text(), Rows({". . G B", "G B . Y", ". Y B G"}));
    EXPECT_FALSE(t.grid().GamePlayEnable);
}

TEST(Swap, ABombGoesOffInTheCellItMovedIntoWhicheverPieceWasDragged) {
    std::vector<std::string> rows = kCalm;
    rows[2] = "P Y * G B";
    const std::vector<std::string> after = {
        "Y . . . P",
        ". . . . .",
        "P . . . B",
        "R G . P Y",
        "B P Y R G",
    };
    for (bool dragTheBomb : {false, true}) {
        SCOPED_TRACE(dragTheBomb ? "the bomb dragged up" : "the normal piece dragged down");
        TextWorld t({.rows = rows});
        if (dragTheBomb)
            Drag(t.world, 2, 2, 2, 1);
        else
            Drag(t.world, 2, 1, 2, 2);
        t.world.Run(0.06);
        EXPECT_EQ(t.Text(), Rows(after));
        EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
    }
}

TEST(Swap, ASpecialPieceMadeByTheSwapIsPassedOverByTheEffectThatFollows) {
    // The yellow dragged down onto the column piece makes four in a row, and a column piece
    // where it went; the swapped column piece clears its new column through it.
    TextWorld t({.rows = {"G B Y R P", "Y Y | Y B", "P R B G R"}});
    Drag(t.world, 2, 0, 2, 1);
    EXPECT_EQ(t.Text(), Rows({"G B . R P", ". . | . B", "P R B G R"}));  // the swapped one went off
    game::MyGamePiece* made = t.At(2, 1);
    EXPECT_EQ(t.grid().specialPieceToIgnore.get(), made);
    t.world.Run(0.06);
    EXPECT_EQ(t.Text(), Rows({"G B . R P", ". . | . B", "P R . G R"}));
    EXPECT_EQ(t.At(2, 1), made);
    EXPECT_EQ(t.grid().specialPieceToIgnore.get(), nullptr);
    EXPECT_TRUE(t.grid().specialPieces.empty());
}

TEST(Swap, TwoSpecialPiecesCombineAndEffectsOutsideTheBoardClearNothing) {
    struct Case {
        const char* what;
        std::string row3, row4;
        int fx, fy, tx, ty;
        std::vector<std::string> after;
    };
    const std::vector<Case> cases = {
        // The destination is the bottom-left cell: rows 3, 4 (and 5, outside) and columns
        // 0, 1 (and -1, outside) go.
        {"a row piece dragged onto a bomb at the edge: the wide cross", "- G B P Y", "* P Y R G", 0, 3, 0, 4,
         {". . G B P", ". . P Y R", ". . R G B", ". . . . .", ". . . . ."}},
        {"a row and a column piece: the cross", "R - B P Y", "B | Y R G", 1, 3, 1, 4,
         {"Y . G B P", "G . P Y R", "P . R G B", "R . B P Y", ". . . . ."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows = kCalm;
        rows[3] = c.row3;
        rows[4] = c.row4;
        TextWorld t({.rows = rows});
        Drag(t.world, c.fx, c.fy, c.tx, c.ty);
        t.world.Run(0.06);
        EXPECT_EQ(t.Text(), Rows(c.after));
        EXPECT_EQ(t.world.level().CurrentMoveNumber, 19);
        EXPECT_TRUE(t.world.Problems().empty()) << t.world.Problems().front();
    }
}

TEST(Swap, TheRealSceneIsPlayedByPointerAndAMovePlaysOutUntilInputOpensAgain) {
    BoardWorld w;  // the shipped level 1
    w.Run(2.1);
    game::MyGrid& g = w.grid();
    ASSERT_TRUE(g.GamePlayEnable);
    // The first neighbour pair in scan order whose swap makes a match.
    int fx = -1, fy = -1, tx = -1, ty = -1;
    for (int y = 0; y < g.yDim && fx < 0; ++y)
        for (int x = 0; x + 1 < g.xDim && fx < 0; ++x) {
            game::MyGamePiece* a = w.At(x, y);
            game::MyGamePiece* b = w.At(x + 1, y);
            if (!g.GetMatch(a, x + 1, y).empty() || !g.GetMatch(b, x, y).empty()) {
                fx = x, fy = y, tx = x + 1, ty = y;
            }
        }
    ASSERT_GE(fx, 0);
    game::MyGamePiece* dragged = w.At(fx, fy);
    const int moves = w.level().CurrentMoveNumber;
    Drag(w, fx, fy, tx, ty);
    EXPECT_EQ(dragged->X(), tx);
    EXPECT_EQ(w.level().CurrentMoveNumber, moves - 1);
    EXPECT_FALSE(g.GamePlayEnable);
    EXPECT_TRUE(g.PlayerPlayed);
    double waited = 0;
    while (!g.GamePlayEnable && waited < 20) {
        w.engine().Frame(1.0 / 60);
        waited += 1.0 / 60;
    }
    ASSERT_TRUE(g.GamePlayEnable);
    EXPECT_FALSE(g.isFilling);
    w.Run(0.1);  // the last falls (1.75 fill steps long) end just after input opens
    // Stable: every present cell holds a piece and no match is left.
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y) {
            game::MyGamePiece* p = w.At(x, y);
            ASSERT_NE(p, nullptr);
            EXPECT_NE(p->Type(), PT::Empty) << x << "," << y;
            EXPECT_TRUE(g.GetMatch(p, x, y).empty()) << x << "," << y;
            EXPECT_EQ(glm::vec2(p->transform().position()), g.GetWorldPosition(x, y));
        }
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

// A fixed seed and a fixed way of choosing moves on a shipped level end on the same board.
std::string PlayMoves(std::uint32_t seed, int moves) {
    BoardWorld w({.level = 40, .seed = seed});
    w.Run(2.1);
    game::MyGrid& g = w.grid();
    for (int n = 0; n < moves; ++n)
        if (!w.PlayFirstMatchingSwap()) break;
    std::string board = w.Colours();
    for (int y = 0; y < g.yDim; ++y)
        for (int x = 0; x < g.xDim; ++x)
            if (game::MyGamePiece* p = w.At(x, y); p && p->Type() != PT::Normal)
                board += " " + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(static_cast<int>(p->Type()));
    return board;
}

TEST(Swap, AFixedSeedAndFixedMovesEndOnTheSameBoard) {
    const std::string first = PlayMoves(3, 8);
    EXPECT_EQ(PlayMoves(3, 8), first);
    EXPECT_NE(PlayMoves(4, 8), first);
    // FNV-1a of the final board: a change that alters play shows here (and is then deliberate).
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : first) hash = (hash ^ c) * 1099511628211ull;
    EXPECT_EQ(hash, 15416817145029873046ull) << first;
}

}  // namespace
}  // namespace board_test
