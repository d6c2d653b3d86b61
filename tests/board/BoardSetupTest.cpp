/*
 * Checks a match-three board built from one-line level texts: cell names, borders, positions, the
 * first fill, hint sweeps, boosters, level reading, export and pointer input. A test hands its
 * level line to a BoardWorld, which loads the match scene with it; the test then advances engine
 * time with Run or Frame and reads the grid, its pieces, the log, the preferences or the data
 * file. Input opens two seconds after loading, so tests that need it run that long first. The
 * border, first-fill and booster tables build a new BoardWorld per case, so nothing carries over,
 * while the steps of the level-file test share one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "board/MySpecialPiece.h"
#include "engine/AudioLog.h"
#include "engine/Camera.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "shell/PrefKeys.h"
#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

// A level line of a board whose every cell is predefined: one row of colour digits per text.
std::string FixedBoard(int level, const std::vector<std::string>& rows,
                       const std::string& colours = "5,0,1,2,3,4") {
    // The first text sets the width, so there must be at least one row and the others must be as
    // long as the first. Three rows of four give 4,3,0,0,12: no deleted cells, no obstacles and
    // twelve predefined pieces.
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::string s = std::to_string(level) + ",20,False,0,10,0,0," + std::to_string(w) + "," +
                    std::to_string(h) + ",0,0," + std::to_string(w * h);
    // Each cell becomes x, y, colour, and the colour is a single character, so only 0 to 9 can be
    // written. A first row 0123 adds 0,0,0,1,0,1,2,0,2,3,0,3.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s += "," + std::to_string(x) + "," + std::to_string(y) + "," + rows[y][x];
    // The colour list starts with its own count: 5,0,1,2,3,4 means five colours, 0 to 4.
    return s + ",0," + colours;
}

// Order and duplicates are lost here, so a test that cares about duplicates has to compare the
// number of names as well.
std::set<std::string> Names(const std::vector<std::string>& v) {
    return {v.begin(), v.end()};
}

// A cell's name is written over whatever the object was called, longer or shorter, from a
// base that may be the old name itself or too long for the short way.
TEST(BoardSetup, CellNamesAreWrittenOverTheOldNameWhateverItWas) {
    // With the separator, the coordinates and the end mark, the wanted name comes to 127
    // characters.
    const std::string longBase(120, 'b');
    struct Case {
        std::string old;
        std::string base;
        const char* separator;
        int x, y;
        const char* end;
        std::string want;
    };
    // The old names are empty, longer than the result, equal to the base and shorter than it;
    // after the longer one no tail may remain. The smallest int is written as -2147483647 - 1
    // because 2147483648 does not fit an int, and the minus sign would be applied only after the
    // literal is read.
    const std::vector<Case> cases{
        {"", "Background", " - ", 3, 4, "", "Background - 3,4"},
        {"Background - 10,11 and then some", "Background", " - ", 0, 7, "", "Background - 0,7"},
        {"Normal", "Normal", " (", 12, -1, ")", "Normal (12,-1)"},
        {"x", "BorderTopLeftOut", " - ", -2147483647 - 1, 2147483647, "", "BorderTopLeftOut - -2147483648,2147483647"},
        {"short", longBase, " - ", 5, 6, "!", longBase + " - 5,6!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        std::string name = c.old;
        game::MyGrid::CellNameInto(name, c.base, c.separator, c.x, c.y, c.end);
        EXPECT_EQ(name, c.want);
        EXPECT_EQ(game::MyGrid::CellName(c.base, c.separator, c.x, c.y, c.end), c.want);
        // The base read from the name it overwrites.
        std::string self = c.base;
        // The same string is target and base, so the base has to be used before the target is
        // cleared or grown. From Normal the result must still be Normal (12,-1).
        game::MyGrid::CellNameInto(self, self, c.separator, c.x, c.y, c.end);
        EXPECT_EQ(self, c.want);
    }
}

// Right and bottom edges carry the coordinates one step beyond the cell they close: the 1 x 1
// board has borderLeft - 0,0 but borderRight - 1,0 and borderBottom - 0,1. Around the hole it is
// the same, so borderRight - 1,1 belongs to cell (0,1) and borderTop - 1,2 to cell (1,2).
TEST(BoardSetup, BordersFollowThePresentAndAbsentCellsAround) {
    struct Case {
        const char* what;
        std::string line;
        std::set<std::string> borders;
        std::set<std::string> backgrounds;
    };
    // After width and height come the number of deleted cells and the number of obstacles, then
    // the entries themselves. So 3,3,1,0,1,1,0 is a 3 x 3 board with (1,1) deleted, no obstacles
    // and no predefined pieces. It needs 16 frame parts, 4 hole edges and 4 concave corners, 24
    // borders in total, and 8 backgrounds.
    const std::vector<Case> cases = {
        {"a 1 x 1 board",
         "1,10,False,0,1,0,0,1,1,0,0,0",
         {"borderLeft - 0,0", "borderTopLeft - 0,0", "borderTop - 0,0", "borderBottom - 0,1",
          "borderBottomLeft - 0,1", "borderRight - 1,0", "borderTopRight - 1,0", "borderBottomRight - 1,1"},
         {"Background - 0,0"}},
        {"a 3 x 3 board with its middle deleted",
         "1,10,False,0,1,0,0,3,3,1,0,1,1,0",
         {// the outer frame
          "borderLeft - 0,0", "borderLeft - 0,1", "borderLeft - 0,2", "borderTopLeft - 0,0",
          "borderTop - 0,0", "borderTop - 1,0", "borderTop - 2,0", "borderBottom - 0,3", "borderBottom - 1,3",
          "borderBottom - 2,3", "borderBottomLeft - 0,3", "borderRight - 3,0", "borderRight - 3,1",
          "borderRight - 3,2", "borderTopRight - 3,0", "borderBottomRight - 3,3",
          // the edges facing the hole, drawn by its four neighbours
          "borderRight - 1,1", "borderLeft - 2,1", "borderBottom - 1,1", "borderTop - 1,2",
          // its concave corners, from the cells above and below it
          "borderTopLeftOut - 1,1", "borderTopRightOut - 2,1", "borderBottomLeftOut - 1,2",
          "borderBottomRightOut - 2,2"},
         {"Background - 0,0", "Background - 0,1", "Background - 0,2", "Background - 1,0", "Background - 1,2",
          "Background - 2,0", "Background - 2,1", "Background - 2,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWorld w({.levels = c.line});
        EXPECT_EQ(Names(w.ChildNames("border")), c.borders);
        EXPECT_EQ(w.ChildNames("border").size(), c.borders.size());  // none twice
        EXPECT_EQ(Names(w.ChildNames("Background")), c.backgrounds);
        EXPECT_TRUE(w.Problems().empty());
    }
}

TEST(BoardSetup, CellsArePlacedFromTheBoardsTopLeftCorner) {
    // 7 x 8, one deleted cell listed outside the board.
    BoardWorld w({.levels = "1,10,False,0,1,0,0,7,8,1,0,-1,0,0"});
    game::MyGrid& g = w.grid();
    const glm::vec3 b = g.transform().position();
    // Half the board is 3.5 by 4, which puts cell (0,0) at -3.5 and +4 from the board's position.
    // World y falls as the row number grows, so cell (6,7) is at -3.5 + 6 = 2.5 and 4 - 7 = -3.
    EXPECT_EQ(g.GetWorldPosition(0, 0), glm::vec2(b.x - 3.5f, b.y + 4.0f));
    EXPECT_EQ(g.GetWorldPosition(6, 7), glm::vec2(b.x + 2.5f, b.y - 3.0f));
    EXPECT_EQ(g.GetWorldPosition(2, -1), glm::vec2(b.x - 1.5f, b.y + 5.0f));  // where new pieces enter
    // This variant lies half a cell further in, at the cell's middle: -3.5 + 0.5 = -3 and 4 - 0.5
    // = 3.5.
    EXPECT_EQ(g.GetWorldPositionForParticels(0, 0), glm::vec2(b.x - 3.0f, b.y + 3.5f));
    EXPECT_EQ(glm::vec2(w.At(3, 5)->transform().position()), g.GetWorldPosition(3, 5));
    // Only the list of deleted cells decides. The listed (-1,0) counts as deleted although it is
    // off the board, while (-1,1) and (7,0) are off the board too but not listed.
    EXPECT_TRUE(g.IsPieceDeleted(-1, 0));
    EXPECT_FALSE(g.IsPieceDeleted(-1, 1));
    EXPECT_FALSE(g.IsPieceDeleted(7, 0));
}

TEST(BoardSetup, EveryPresentCellHoldsOnePieceAndDeletedCellsNone) {
    // 4 x 4; (1,1) deleted; a Walnut2 at (2,2); a red piece at (0,3); entries outside the board.
    BoardWorld w({.levels = "1,10,False,0,1,0,0,4,4,1,2,1,1,2,2,Walnut2,4,0,Stone,2,0,3,1,9,9,2,0,3,2,3,4"});
    game::MyGrid& g = w.grid();
    int normals = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            game::MyGamePiece* p = w.At(x, y);
            if (x == 1 && y == 1) {
                EXPECT_EQ(p, nullptr);
                continue;
            }
            // This has to stop the test, since the lines below dereference the piece.
            ASSERT_NE(p, nullptr) << x << "," << y;
            EXPECT_EQ(p->X(), x);
            EXPECT_EQ(p->Y(), y);
            EXPECT_EQ(p->GridRef(), &g);
            if (p->Type() == PT::Normal) {
                ++normals;
                EXPECT_EQ(p->gameObject().name,
                          "Normal (" + std::to_string(x) + "," + std::to_string(y) + ")");
                // The level's own colours are 2, 3 and 4, the last fields of the line. Cell (0,3)
                // is exempt because it was predefined with colour 1.
                if (x != 0 || y != 3) {
                    EXPECT_TRUE(p->Color() >= 2 && p->Color() <= 4) << p->Color();
                }
            }
        }
    // Sixteen cells less the deleted one and the Walnut2 leave fourteen; the predefined red piece
    // is a Normal one and counts.
    EXPECT_EQ(normals, 14);
    EXPECT_EQ(w.At(2, 2)->Type(), PT::Walnut2);
    EXPECT_EQ(w.At(2, 2)->currentStep, 1);
    EXPECT_EQ(w.At(0, 3)->Color(), 1);            // predefined red, although the level has no red
    EXPECT_EQ(w.ChildNames("Stone").size(), 0u);  // the obstacle outside the board was skipped
    EXPECT_TRUE(w.Problems().empty());
    // The placeholders of the first filling are gone by the end of the frame.
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(w.ChildNames("Empty").empty());
}

TEST(BoardSetup, APaperPlaneIsTurnedAndAKindListedTwiceUsesItsFirstTemplate) {
    BoardWorld w(
        {.levels = "1,10,False,0,1,0,0,3,3,0,2,0,0,Stone,1,1,PaperPlane,0", .author = [](game::MyGrid& g) {
             // The new entry is built from the Bubble template before the vector grows. The
             // insertion invalidates the iterator, so it must not be used afterwards.
             auto bubble = std::find_if(g.PieceTemplates.begin(), g.PieceTemplates.end(),
                                        [](const auto& t) { return t.Type == PT::Bubble; });
             g.PieceTemplates.insert(g.PieceTemplates.begin(), {PT::Stone, bubble->Template});
         }});
    game::MyGamePiece* stone = w.At(0, 0);
    EXPECT_EQ(stone->Type(), PT::Stone);
    EXPECT_EQ(stone->gameObject().name, "Bubble");  // the first entry for Stone
    EXPECT_EQ(stone->Color(), 9);
    const glm::vec3 e = w.At(1, 1)->transform().eulerAngles();
    // The angle may be reported as -45 or as 315. Adding 360 and taking the remainder gives 315
    // for both: -45 + 360 = 315, and 315 + 360 = 675, which leaves 315.
    EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), 315.0f, 1e-3f);
    EXPECT_NEAR(w.At(0, 1)->transform().eulerAngles().z, 0.0f, 1e-5f);
}

TEST(BoardSetup, PredefinedPiecesWithoutAValidColourTakeAColourOfTheLevel) {
    // Colours 1 and 3; predefined colours -1, 7 and 4 (valid, though not the level's).
    BoardWorld w({.levels = "1,10,False,0,1,0,0,3,1,0,0,3,0,0,-1,1,0,7,2,0,4,0,2,1,3"});
    for (int x = 0; x < 2; ++x) {
        game::MyGamePiece* p = w.At(x, 0);
        EXPECT_TRUE(p->Color() == 1 || p->Color() == 3) << p->Color();
        // The sprite must match the replacement colour and not the invalid one. The checked access
        // throws if a colour such as -1 is still there, because the cast turns it into a huge
        // index.
        EXPECT_EQ(p->MainSprite()->sprite, p->NormalSprites.at(static_cast<std::size_t>(p->Color())));
    }
    EXPECT_EQ(w.At(2, 0)->Color(), 4);
    EXPECT_EQ(w.At(2, 0)->MainSprite()->sprite, "piece_blue");
}

TEST(BoardSetup, TheFirstFillRecoloursThePieceThatEndsALineOfThreeOrASquare) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::set<std::pair<int, int>> recoloured;
    };
    // In 0000 the change of the third piece already breaks the run, so the fourth stays. In the
    // next case (3,2) changes as well, because column 3 also reads 0, 0, 0 from top to bottom. The
    // last two cases hold three equal pieces that form neither a straight line nor a full square.
    const std::vector<Case> cases = {
        {"a vertical line of three: its lowest piece", {"0123", "0341", "0214"}, {{0, 2}}},
        {"four in a row: only the third", {"0000", "1234", "3412"}, {{2, 0}}},
        {"four in a row whose fourth also ends a column", {"1230", "3410", "0000"}, {{2, 2}, {3, 2}}},
        {"a 2 x 2 square: its lower right piece", {"0012", "0034", "1243"}, {{1, 1}}},
        {"an L of three is left alone", {"0123", "0041", "1342"}, {}},
        {"three around a corner, without the fourth of a square", {"1034", "0021", "3412"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWorld w({.levels = FixedBoard(1, c.rows)});
        const std::string before = w.Colours();
        w.Run(0.2);
        EXPECT_EQ(w.Colours(), before);  // nothing before 0.25 s
        w.Run(0.1);
        const std::string after = w.Colours();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // Colours writes four characters and a line end per row, so a row takes five
                // places: cell (1,1) is at 1 * 5 + 1 = 6. The comparison works only because a
                // recoloured piece must get a colour different from its old one.
                const auto i = static_cast<std::size_t>(y * 5 + x);
                const bool changed = before[i] != after[i];
                EXPECT_EQ(changed, c.recoloured.count({x, y}) == 1) << x << "," << y << "\n" << after;
            }
    }
}

TEST(BoardSetup, InputOpensAfterTwoSecondsUnlessTheLevelIsLostBefore) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "playing");
        BoardWorld w({.levels = "1,10,False,0,1,0,0,3,3,0,0,0"});
        w.Run(1.9);
        EXPECT_FALSE(w.grid().GamePlayEnable);
        // The level is lost at 1.9 s, inside the wait, so the state has to be looked at when the
        // two seconds are over and not when the wait begins.
        w.level().lose = lost;
        w.Run(0.2);
        EXPECT_EQ(w.grid().GamePlayEnable, !lost);
    }
}

// Once the board has wound down, later sweeps look only at slots written since; pieces held
// back for any other reason (a hint started, a cell that was deleted) still have to be reached.
TEST(BoardSetup, AWindDownReachesArrivalsAndPiecesAHintOrADeletedCellHeldBack) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,3,3,0,0,0,0,0"});
    game::MyGrid& g = w.grid();
    w.Run(2.0);
    ASSERT_TRUE(g.GamePlayEnable);
    g.EnableHelp(false);  // hints wind down on every frame from here on
    w.engine().Frame(1.0 / 60);
    // Shows that the first sweep has reached the board; without that the later checks would say
    // nothing about arrivals.
    ASSERT_TRUE(w.At(0, 0)->StopAfterEnd);
    // Replaces the piece of a cell the way play does it: the old object is destroyed, the slot
    // emptied and a new piece spawned there. The new piece must start with the flag off, so that a
    // later true can only come from a sweep.
    auto arrive = [&](int x, int y) {
        w.engine().Destroy(w.At(x, y)->gameObject());
        g.Pieces.Set(x, y, nullptr);
        game::MyGamePiece* made = g.SpawnNewPiece(x, y, PT::Normal);
        EXPECT_FALSE(made->StopAfterEnd);
        return made;
    };

    game::MyGamePiece* arrived = arrive(1, 1);
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(arrived->StopAfterEnd) << "a piece made after the sweep";

    // A hint on a piece whose slot stays as it was, while another slot is written.
    w.At(0, 0)->ShowBackgroundForHelp(0);
    // Starting the hint has switched the flag off again without touching the slot.
    ASSERT_FALSE(w.At(0, 0)->StopAfterEnd);
    // This write gives the next sweep a changed slot at (2,1). A sweep that looked at changed
    // slots alone would stop there and miss (0,0).
    arrive(2, 1);
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(w.At(0, 0)->StopAfterEnd) << "the started hint";

    // A piece arriving in a deleted cell is skipped; once the cell is live again it is reached,
    // though its slot was written before the last sweep.
    g.DeletedPieces.push_back({2, 2});
    game::MyGamePiece* inDeleted = arrive(2, 2);
    w.engine().Frame(1.0 / 60);
    EXPECT_FALSE(inDeleted->StopAfterEnd);
    g.DeletedPieces.clear();
    // The write goes to (1,2) and not to (2,2), so nothing about the slot of the waiting piece
    // itself tells the sweep to return to it. The change in the deleted cells has to do that.
    arrive(1, 2);
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(inDeleted->StopAfterEnd) << "the cell no longer deleted";
}

// The board's mask follows its deleted cells: one moved to another cell (the same count) makes
// it again; the same cells written as -0 instead of 0 leave it as it is.
TEST(BoardSetup, TheBoardMaskFollowsItsDeletedCells) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,3,3,0,0,0,0,0"});
    game::MyGrid& g = w.grid();
    auto* mask = g.GetComponent<engine::SpriteMask>();
    ASSERT_NE(mask, nullptr);
    // Returns a copy of the rectangles, so whole, first and moved keep the values of their own
    // frames while the mask goes on changing.
    auto frame = [&] {
        w.engine().Frame(1.0 / 60);
        return mask->rects;
    };
    const auto whole = frame();
    ASSERT_EQ(whole.size(), 1u);
    g.DeletedPieces = {{0, 0}};
    const auto first = frame();
    EXPECT_NE(first, whole);
    g.DeletedPieces = {{2, 0}};
    const auto moved = frame();
    EXPECT_NE(moved, first);
    // A 3 x 3 board without its upper right cell is no longer one rectangle, and two are enough to
    // cover it.
    EXPECT_EQ(moved.size(), 2u);
    // Compared as floats, -0 and 0 are equal although their bits differ, so a byte-wise comparison
    // would see a change here.
    g.DeletedPieces = {{2.0f, -0.0f}};
    EXPECT_EQ(frame(), moved);
    g.DeletedPieces.clear();
    EXPECT_EQ(frame(), whole);
}

TEST(BoardSetup, HintsWindDownWhileInputIsClosedAndTheIdleTimerRunsWhileItIsOpen) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,3,3,0,2,0,0,Bubble,1,0,Stone,0"});
    w.engine().Frame(1.0 / 60);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            game::MyGamePiece* p = w.At(x, y);
            // Bubble and Stone pieces are left out of the sweep, so their flag stays off while the
            // other seven have it on.
            const bool keepsHint = p->Type() == PT::Bubble || p->Type() == PT::Stone;
            EXPECT_EQ(p->StopAfterEnd, !keepsHint) << x << "," << y;
        }
    w.Run(2.0);
    ASSERT_TRUE(w.grid().GamePlayEnable);
    // Switched off by hand, so that the checks below can tell whether another sweep has come by.
    w.At(2, 2)->StopAfterEnd = false;
    w.Run(1.0);
    // The tolerance of 0.05 s is three frames of 1/60 s, which leaves room for the frame in which
    // input opens.
    EXPECT_NEAR(w.grid().freeTime, 1.0f - 1.0f / 60, 0.05f);
    EXPECT_FALSE(w.At(2, 2)->StopAfterEnd);  // idle with input open: hints keep going
    w.engine().input.PressKey(engine::KeyCode::Space);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.grid().freeTime, 0.0f);
    EXPECT_FALSE(w.At(2, 2)->StopAfterEnd);  // held, but no hint is showing
    // With the key still held, the showing hint is the one thing that differs from the frame
    // before, and it is what sets off the sweep.
    w.grid().isHelpShowing = true;
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(w.At(2, 2)->StopAfterEnd);
    w.engine().input.ReleaseKey(engine::KeyCode::Space);
    w.Run(2.6);
    // After 2.6 s without input the timer has passed 2.5 s and begun again, so it should hold
    // about 0.1 s.
    EXPECT_LT(w.grid().freeTime, 0.5f);  // restarted at 2.5 s
}

// One row of the booster table. The three number lists are read at index n - 1 for booster n, so
// they must have three entries. A booster is used when its flag is exactly 1 and its stock is
// above zero, and it costs one: a stock of 4 becomes 3.
struct BoosterCase {
    const char* what;
    std::vector<int> chosen;  // "UsePreGameBooster" n for n = 1..3
    std::vector<int> stock;   // "PreGameBooster" n before
    std::vector<int> after;   // and after
    std::vector<PT> placed;   // special pieces on the board, in the order they were made
    bool doublePlane;
};

TEST(BoardSetup, PreGameBoostersAreSpentReportedAndAppliedOneSecondAfterInputOpens) {
    // Booster 2 alone gives a Lighting piece and booster 3 alone only the double plane. In the
    // case with all three, the Bomb and the Clear_Row therefore come from booster 1, and they are
    // made before the Lighting.
    const std::vector<BoosterCase> cases = {
        {"none chosen", {0, 0, 0}, {2, 2, 2}, {2, 2, 2}, {}, false},
        {"booster 3: planes fly twice", {0, 0, 1}, {0, 0, 2}, {0, 0, 1}, {}, true},
        {"all three, in order",
         {1, 1, 1},
         {1, 4, 1},
         {0, 3, 0},
         {PT::Bomb, PT::Clear_Row, PT::Lighting},
         true},
        {"booster 2 alone", {0, 1, 0}, {0, 1, 0}, {0, 0, 0}, {PT::Lighting}, false},
        {"chosen without stock: nothing spent or given", {1, 0, 1}, {0, 3, 0}, {0, 3, 0}, {}, false},
        {"a flag other than 1 is no choice", {2, 0, 0}, {1, 0, 0}, {1, 0, 0}, {}, false},
    };
    for (const BoosterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Flags and stocks have to be in the preferences before the scene loads, so they are
        // written in the hook that runs ahead of it.
        BoardWorld w({.levels = "1,10,False,0,1,0,0,6,6,0,0,0", .beforeLoad = [&c](engine::Engine& e) {
                          for (int n = 1; n <= 3; ++n) {
                              e.prefs.SetInt(game::PrefKeys::UsePreGameBooster(n), c.chosen[n - 1]);
                              e.prefs.SetInt(game::PrefKeys::PreGameBooster(n), c.stock[n - 1]);
                          }
                      }});
        auto& audio = w.engine().Shared<engine::AudioLog>();
        // Input opens at 2 s and the boosters follow at 3 s. The checks at 2.9 s and 3.1 s lie on
        // either side, so the stock must be untouched at the first and spent at the second.
        w.Run(2.9);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(w.engine().prefs.GetInt(game::PrefKeys::PreGameBooster(n)), c.stock[n - 1]);
        // Creation sounds played up to here are subtracted later, so that only those of the
        // boosters are counted.
        const int createdBefore = audio.Count(engine::AudioEvent::Kind::OneShot, "special_create");
        w.Run(0.2);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(w.engine().prefs.GetInt(game::PrefKeys::PreGameBooster(n)), c.after[n - 1]);
        EXPECT_EQ(w.grid().doublePlane, c.doublePlane);
        EXPECT_EQ(w.grid().GamePlayEnable, true);

        // The special pieces placed, in the order they were made (their order among the board's children).
        std::vector<PT> placed;
        engine::GameObject& board = w.grid().gameObject();
        for (int i = 0; i < board.childCount(); ++i) {
            auto* p = board.GetChild(i)->GetComponent<game::MyGamePiece>();
            // A piece counts only if its slot points back at it, which keeps out one that has been
            // replaced but still hangs under the board.
            if (p && w.grid().IsSpecial(p->Type()) && w.At(p->X(), p->Y()) == p) placed.push_back(p->Type());
        }
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(audio.Count(engine::AudioEvent::Kind::OneShot, "special_create") - createdBefore,
                  static_cast<int>(c.placed.size()));

        // Both SDKs: the maker's event first, then the published one, for each booster used.
        std::vector<std::string> maker;
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a test for the prefix.
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(w.engine())->queue)
            if (ev.event_name.rfind("resource:", 0) == 0) {
                maker.push_back(ev.event_name);
                EXPECT_EQ(*ev.parameters.Find("itemType"),
                          OrvoGameAnalytics::OGA_Value(std::string("UsePreGameBooster")));
                EXPECT_EQ(*ev.parameters.Find("itemId"), OrvoGameAnalytics::OGA_Value(std::string("Unknow")));
            }
        // The level's start is reported too; only the resource events are the boosters'.
        std::vector<published::PublishedEvent> published;
        for (const auto& p : published::PublishedSink::Of(w.engine()).events())
            if (p.kind == published::PublishedEvent::Kind::Resource) published.push_back(p);
        std::vector<std::string> expectedMaker;
        std::size_t used = 0;
        for (int n = 1; n <= 3; ++n) {
            // An unchanged stock marks a booster that was not used, and no event may exist for it.
            // Since n rises, the expected events are in booster order.
            if (c.after[n - 1] == c.stock[n - 1]) continue;
            expectedMaker.push_back("resource:Sink:PreGameBooster" + std::to_string(n) + ":" +
                                    OrvoGameAnalytics::OGA_Invariant::FixedText(1));
            // Has to stop the test, because the next line would otherwise read past the end of the
            // list.
            ASSERT_LT(used, published.size());
            const auto& p = published[used++];
            EXPECT_EQ(p.kind, published::PublishedEvent::Kind::Resource);
            EXPECT_EQ(p.flowType, published::FlowType::Sink);
            EXPECT_EQ(p.currency, "PreGameBooster");
            EXPECT_EQ(p.amount, 1);
            EXPECT_EQ(p.itemType, "UsePreGameBooster");
            EXPECT_EQ(p.itemId, "Unknow");
        }
        EXPECT_EQ(maker, expectedMaker);
        // Catches published resource events beyond those expected; the loop above notices only
        // missing or wrong ones.
        EXPECT_EQ(used, published.size());
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(w.engine())->queue)
            if (ev.event_name.rfind("resource:Sink:PreGameBooster", 0) == 0) {
                // The prefix resource:Sink:PreGameBooster has 9 + 5 + 14 = 28 characters, so index
                // 28 is the booster's digit. The reported total must be the stock after spending.
                const int n = ev.event_name[28] - '0';
                EXPECT_EQ(*ev.parameters.Find("totalAmount"),
                          OrvoGameAnalytics::OGA_Value(static_cast<float>(c.after[n - 1])));
            }
        // The message after the macro is evaluated only when the check fails, and then the list
        // has a first entry.
        EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
    }
}

TEST(BoardSetup, ALevelFileIsReadAnewOnceItsTextChangesAndItsWarningsComeWithEveryRead) {
    BoardWorld w({.levels = "1,20,False,0,10,0,0,6,5,0,0,0\n2,25,False,0,10,0,0,x,5,0,0,0"});
    game::MyGrid& g = w.grid();
    ASSERT_EQ(g.xDim, 6);
    // A separate asset with the same name and another text, so the two can be swapped back and
    // forth while the original stays as it was.
    auto edited = std::make_shared<engine::TextAsset>(*g.textFile);
    edited->text = "1,30,False,0,10,0,0,7,4,0,0,0\n2,26,False,0,10,0,0,x,5,0,0,0";
    struct Step {
        std::shared_ptr<const engine::TextAsset> file;
        int level;
        int width, height, moves;
        std::size_t warnings;  // so far
    };
    const auto original = g.textFile;
    // Going from original to edited and back shows whether an earlier reading is wrongly kept.
    // Level 2 has x as its width, so the expected width is the 6 already in place. The warning
    // count runs on over the steps, 1, 2, 3, and the repeated read of the same file must add to it
    // too.
    const std::vector<Step> steps = {
        {original, 1, 6, 5, 20, 0}, {edited, 1, 7, 4, 30, 0}, {original, 1, 6, 5, 20, 0},
        {original, 2, 6, 5, 25, 1}, {original, 2, 6, 5, 25, 2}, {edited, 2, 6, 5, 26, 3},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const Step& s = steps[i];
        g.textFile = s.file;
        g.LoadLevelProperties(s.level);
        EXPECT_EQ(g.xDim, s.width);
        EXPECT_EQ(g.yDim, s.height);
        EXPECT_EQ(w.level().moveNumber, s.moves);
        EXPECT_EQ(w.Problems().size(), s.warnings);
    }
}

TEST(BoardSetup, ExportWritesTheLevelIntoDataCsvAndReplacesItsLineTheNextTime) {
    // Level 4 with 20 moves on a 4 x 3 board: cell (0,0) deleted, a Walnut3 at (2,1), one
    // predefined piece of colour 2 at (3,2), and the colours 0, 1 and 2.
    const std::string line = "4,20,True,9,3,1,12,4,3,1,1,0,0,2,1,Walnut3,1,3,2,2,1,3,0,1,2";
    BoardWorld w({.levels = line, .level = 4});
    EXPECT_EQ(w.level().levelNumber, 4);
    const auto csv = w.dataDir() / game::MyGrid::kExportFileName;
    w.grid().Export();
    // Reading the level and writing it out must give back the same text, field for field, plus a
    // line end.
    EXPECT_EQ(engine::files::ReadText(csv), line + "\n");

    w.level().moveNumber = 35;
    w.grid().Export();
    std::string expected = line;
    // Characters 2 and 3 are the 20 behind the level number and its comma, so the line now starts
    // with 4,35.
    expected.replace(2, 2, "35");
    EXPECT_EQ(engine::files::ReadText(csv), expected + "\n");

    // Other levels' lines stay where they are; the last line of this level is the one replaced.
    ASSERT_TRUE(engine::files::WriteTextAtomic(csv, "3,1\r\n4,old\n5,1\n4,older\n6,1"));
    w.grid().Export();
    // The rewrite also evens out line ends: the carriage return after 3,1 is gone and the last
    // line has gained a line end.
    EXPECT_EQ(engine::files::ReadText(csv), "3,1\n4,old\n5,1\n" + expected + "\n6,1\n");

    // A file without a line of this level gets one at its end, also after a last line
    // without its line end.
    ASSERT_TRUE(engine::files::WriteTextAtomic(csv, "3,1"));
    w.grid().Export();
    EXPECT_EQ(engine::files::ReadText(csv), "3,1\n" + expected + "\n");
    EXPECT_TRUE(w.Problems().empty());
}

TEST(BoardSetup, LineChangerReplacesOneLineAndLeavesTheFileAloneOutsideIt) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,2,2,0,0,0"});
    const auto csv = w.dataDir() / game::MyGrid::kExportFileName;
    ASSERT_TRUE(engine::files::WriteTextAtomic(csv, "a\nb\nc\n"));
    // Lines are counted from 0, so 1 is the line holding b.
    w.grid().lineChanger("B", 1);
    EXPECT_EQ(engine::files::ReadText(csv), "a\nB\nc\n");
    // Three lines have the indices 0 to 2, so 3 is the first one outside. The file must stay as it
    // is and one problem must be logged.
    w.grid().lineChanger("D", 3);
    EXPECT_EQ(engine::files::ReadText(csv), "a\nB\nc\n");
    EXPECT_EQ(w.Problems().size(), 1u);
}

TEST(BoardSetup, PiecesForwardThePointerAndDeactiveAllPiecesSwitchesThemOff) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,5,5,0,0,0"});
    w.Run(2.1);
    engine::Engine& e = w.engine();
    auto* camera = engine::Camera::Main(e);
    ASSERT_NE(camera, nullptr);
    // Aims at the middle of a cell, since the plain cell position is its corner, where
    // neighbouring hit areas meet.
    auto screen = [&](int x, int y) {
        glm::vec2 c = w.grid().GetWorldPositionForParticels(x, y);
        return glm::vec2(camera->WorldToScreenPoint(glm::vec3(c, 0.0f)));
    };
    e.input.PressPointer(screen(2, 2));
    e.Frame(1.0 / 60);
    game::MyGamePiece* dragged = w.At(2, 2);
    EXPECT_EQ(w.grid().pressedPiece.get(), dragged);
    // Entering the neighbour with the pointer down swaps the two at once.
    e.input.MovePointer(screen(3, 2));
    e.Frame(1.0 / 60);
    EXPECT_EQ(w.At(3, 2), dragged);
    EXPECT_EQ(w.grid().enteredPiece.get(), nullptr);
    e.input.ReleasePointer(screen(3, 2));
    e.Frame(1.0 / 60);
    w.Run(1.5);
    // Input is opened by hand, so that whether a press lands now depends on the hit areas and not
    // on how far the swap has played out.
    w.grid().GamePlayEnable = true;

    w.grid().DeactiveAllPieces(true);
    int areas = 0;
    w.grid().gameObject().ForEachDescendant([&](engine::GameObject& o) {
        for (auto* a : o.GetComponents<engine::HitArea2D>()) {
            ++areas;
            EXPECT_FALSE(a->enabled());
        }
    });
    // One hit area for each cell of the 5 x 5 board. The count also shows that the loop above
    // really checked something.
    EXPECT_EQ(areas, 25);
    // Cleared first, so that a null after the press means the press was ignored.
    w.grid().pressedPiece.reset();
    e.input.PressPointer(screen(1, 1));
    e.Frame(1.0 / 60);
    EXPECT_EQ(w.grid().pressedPiece.get(), nullptr);
    // The pointer has to be let go before the next press can count as a new one.
    e.input.ReleasePointer(screen(1, 1));
    e.Frame(1.0 / 60);

    w.grid().DeactiveAllPieces(false);
    e.input.PressPointer(screen(1, 1));
    e.Frame(1.0 / 60);
    EXPECT_EQ(w.grid().pressedPiece.get(), w.At(1, 1));

    // A release while input is closed forgets the pointer state.
    w.grid().GamePlayEnable = false;
    e.input.ReleasePointer(screen(1, 1));
    e.Frame(1.0 / 60);
    EXPECT_EQ(w.grid().pressedPiece.get(), nullptr);
    EXPECT_EQ(w.grid().enteredPiece.get(), nullptr);
}

}  // namespace
}  // namespace board_test
