/*
 * Checks how single pieces behave on a small board: moving, clearing, losing stages, drawing
 * colours, tearing down and playing hints. Each test builds its own BoardWorld from a
 * comma-separated level string, takes pieces from the grid's table by cell, acts on them and steps
 * the engine by hand. Table entries and animation states change within the call, while sliding and
 * object removal need frames, so where a Run or Frame stands between two checks is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <set>

#include "board/MySpecialPiece.h"
#include "engine/Animator.h"
#include "engine/AudioLog.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

using PT = game::MyGrid::PieceType;

// A 5 x 5 board with a Walnut3 at (1,1), a Stone at (3,1) and a bomb at (2,4); input open.
const char* kBoard = "1,10,False,0,1,0,0,5,5,0,3,1,1,Walnut3,3,1,Stone,2,4,Bomb,0";

// Counts the grid's child objects of one name standing exactly on a cell, which the table cannot
// show because it holds one entry per cell. Objects already marked for destruction are skipped.
// Positions are compared with plain equality, so a piece part of the way through a slide is not
// counted.
int ObjectsInCell(BoardWorld& w, int x, int y, const std::string& name) {
    int n = 0;
    engine::GameObject& board = w.grid().gameObject();
    const glm::vec2 at = w.grid().GetWorldPosition(x, y);
    for (int i = 0; i < board.childCount(); ++i) {
        engine::GameObject* c = board.GetChild(i);
        if (!c->IsDestroyRequested() && c->name == name && glm::vec2(c->transform.position()) == at) ++n;
    }
    return n;
}

TEST(Piece, MoveBelongsToTheNewCellAtOnceAndSlidesThere) {
    BoardWorld w({.levels = kBoard});
    game::MyGamePiece* p = w.At(0, 0);
    const glm::vec2 from = w.grid().GetWorldPosition(0, 0), to = w.grid().GetWorldPosition(0, 2);
    p->Move(0, 2, 0.5f);
    EXPECT_EQ(p->X(), 0);
    EXPECT_EQ(p->Y(), 2);
    EXPECT_EQ(w.At(0, 0), p);  // the caller updates the table
    // 0.25 s of a 0.5 s slide is half the distance. One 0.05 s step covers a tenth of the way, so
    // the check allows a margin around the midpoint.
    w.Run(0.25, 0.05);
    const glm::vec2 half = glm::vec2(p->transform().position());
    EXPECT_NEAR(half.y, from.y + (to.y - from.y) * 0.5f, 0.11f);
    w.Run(0.35, 0.05);
    EXPECT_EQ(glm::vec2(p->transform().position()), to);
}

TEST(Piece, TheLastOfTwoMovesInOneStepLeavesThePieceAtItsTarget) {
    BoardWorld w({.levels = kBoard});
    game::MyGamePiece* p = w.At(4, 0);
    p->Move(4, 1, 0.175f);
    w.engine().Frame(0.05);
    // The first slide has run 0.05 of its 0.175 s here and is still under way; if both went on
    // writing the position, the piece could come to rest at (4,1).
    p->Move(4, 3, 0.175f);
    w.Run(0.5, 0.02);
    EXPECT_EQ(glm::vec2(p->transform().position()), w.grid().GetWorldPosition(4, 3));
    EXPECT_EQ(p->Y(), 3);
}

TEST(Piece, ClearPutsAPlaceholderInTheCellAtOnceAndGoesAfterItsAnimation) {
    BoardWorld w({.levels = kBoard});
    w.Run(0.5);
    engine::Ref<game::MyGamePiece> p(w.At(0, 3));
    ASSERT_EQ(p->Type(), PT::Normal);
    p->Clear(true);
    ASSERT_NE(w.At(0, 3), nullptr);
    EXPECT_EQ(w.At(0, 3)->Type(), PT::Empty);
    EXPECT_EQ(p->animator()->currentStateName(), "NormalClear");
    // The piece still exists 0.2 s into its clear and is gone by 0.3 s, so a change to the length
    // of that animation has to be matched in these two waits.
    w.Run(0.2);
    EXPECT_TRUE(p);  // still playing its way out
    w.Run(0.1);
    EXPECT_FALSE(p);
    // A piece whose cell is empty has nothing to clear.
    game::MyGamePiece* q = w.At(4, 4);
    // The table entry is emptied by hand while the piece object lives on; Clear must then neither
    // put a placeholder there nor leave Idle.
    w.grid().Pieces.Set(4, 4, nullptr);
    q->Clear(true);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.At(4, 4), nullptr);
    EXPECT_EQ(q->animator()->currentStateName(), "Idle");
}

TEST(Piece, AnObstacleLosesOneStageAHitWithItsSpriteAndSound) {
    BoardWorld w({.levels = kBoard});
    game::MyGamePiece* walnut = w.At(1, 1);
    ASSERT_EQ(walnut->Type(), PT::Walnut3);
    // Steps count down to 0 and the sprite's number follows: Walnut3 starts at 2 with walnut_s2,
    // and two hits bring it to walnut_s0.
    EXPECT_EQ(walnut->currentStep, 2);
    EXPECT_EQ(walnut->MainSprite()->sprite, "walnut_s2");
    EXPECT_EQ(walnut->Color(), 12);
    EXPECT_EQ(walnut->myFamilyColors, std::vector<int>{12});
    auto& audio = w.engine().Shared<engine::AudioLog>();
    const int before = audio.Count(engine::AudioEvent::Kind::OneShot, "nut_crack");
    walnut->DecreaseStep();
    EXPECT_EQ(walnut->currentStep, 1);
    EXPECT_EQ(walnut->MainSprite()->sprite, "walnut_s1");
    walnut->DecreaseStep();
    EXPECT_EQ(walnut->MainSprite()->sprite, "walnut_s0");
    EXPECT_EQ(audio.Count(engine::AudioEvent::Kind::OneShot, "nut_crack") - before, 2);
    EXPECT_EQ(w.At(3, 1)->currentStep, 0);
}

TEST(Piece, RandomExceptDrawsAnotherColourOfTheLevel) {
    struct Case {
        const char* what;
        std::vector<int> colours;  // the level controller's colours (a level file gives one
                                   // colour no more, but authored ones may)
        int except;
        std::set<int> drawn;
    };
    const std::vector<Case> cases = {
        {"four colours", {0, 1, 3, 4}, 1, {0, 3, 4}},
        {"one colour, excluded: the colour itself", {2}, 2, {2}},
        {"one colour, twice, excluded", {3, 3}, 3, {3}},
        {"one colour, another excluded", {2}, 0, {2}},
        {"no colours: all five", {}, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWorld w({.levels = "1,10,False,0,1,0,0,2,2,0,0,0,0,0"});
        // Replaced after the board is built; the draws below read the list when they are called,
        // so one level string serves all the cases.
        w.level().availableNormalPieces = c.colours;
        std::set<int> drawn;
        // At most four results are possible, so with an even spread 300 draws practically cannot
        // miss one and the set can be compared exactly.
        for (int i = 0; i < 300; ++i) drawn.insert(w.grid().RandomExcept(c.except));
        EXPECT_EQ(drawn, c.drawn);
        game::MyGamePiece* p = w.At(0, 0);
        // Without an argument RandomExcept leaves out the piece's own colour, so that colour is
        // set to the excluded value and must give the same set.
        p->SetColor2(c.except);
        std::set<int> own;
        for (int i = 0; i < 300; ++i) own.insert(p->RandomExcept());
        EXPECT_EQ(own, c.drawn);
    }
}

TEST(Piece, SetColor2ShowsTheColoursSpriteAndMinusOneDrawsOne) {
    BoardWorld w({.levels = "1,10,False,0,1,0,0,2,2,0,0,0,0,2,1,3"});
    game::MyGamePiece* p = w.At(1, 1);
    p->SetColor2(4);
    EXPECT_EQ(p->Color(), 4);
    EXPECT_EQ(p->MainSprite()->sprite, "piece_blue");
    p->SetColor2(-1);
    EXPECT_TRUE(p->Color() == 1 || p->Color() == 3);
    EXPECT_EQ(p->MainSprite()->sprite, p->NormalSprites.at(static_cast<std::size_t>(p->Color())));
    p->SetColor2(9);  // no such sprite: the look stays
    EXPECT_EQ(p->Color(), 9);
    EXPECT_NE(p->MainSprite()->sprite, "");
}

TEST(Piece, ASpecialPieceLeavesOnePlaceholderHoweverItGoes) {
    BoardWorld w({.levels = kBoard});
    w.Run(0.5);
    auto* bomb = dynamic_cast<game::MySpecialPiece*>(w.At(2, 4));
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->SpecialType, game::MySpecialPiece::SpecialPiecesTypes::Bomb);
    bomb->Clear(true);
    EXPECT_EQ(w.At(2, 4)->Type(), PT::Empty);
    w.engine().Frame(1.0 / 60);  // the bomb's object goes; its OnDestroy clears it again
    EXPECT_EQ(w.At(2, 4)->Type(), PT::Empty);
    EXPECT_EQ(ObjectsInCell(w, 2, 4, "Empty"), 1);
    EXPECT_EQ(ObjectsInCell(w, 2, 4, "Bomb"), 0);

    // Destroyed by someone else, it still leaves its cell a placeholder.
    game::MyGamePiece* row = w.grid().SpawnNewPiece(0, 0, PT::Clear_Row);
    w.engine().Frame(1.0 / 60);
    // Destroying the object directly skips the call to Clear, so the placeholder has to come from
    // the piece's own destruction during the next frame.
    w.engine().Destroy(row->gameObject());
    w.engine().Frame(1.0 / 60);
    ASSERT_NE(w.At(0, 0), nullptr);
    EXPECT_EQ(w.At(0, 0)->Type(), PT::Empty);

    // Clear(false) does nothing.
    game::MyGamePiece* column = w.grid().SpawnNewPiece(1, 0, PT::Clear_Column);
    column->Clear(false);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.At(1, 0), column);
}

TEST(Piece, ABoardTornDownOrUnloadedMakesNoNewPieces) {
    BoardWorld w({.levels = kBoard});
    w.Run(0.5);
    game::MyGrid& g = w.grid();
    g.SpawnNewPiece(0, 0, PT::Lighting);
    w.engine().Frame(1.0 / 60);
    // Rebuilding: disable the board, destroy its children, enable it again.
    g.SetEnabled(false);
    engine::GameObject& board = g.gameObject();
    // Removal waits for the frame, so the child count holds still while the index climbs. The
    // board is disabled first because dying special pieces would otherwise leave placeholders
    // behind.
    for (int i = 0; i < board.childCount(); ++i) w.engine().Destroy(*board.GetChild(i));
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(board.childCount(), 0);
    g.SetEnabled(true);
    EXPECT_EQ(w.At(2, 4)->Type(), PT::Bomb);
    // Unloading the scene with special pieces on the board.
    w.engine().RegisterScene("Elsewhere", [](engine::Scene& s) { s.Create("Floor"); });
    w.engine().LoadScene("Elsewhere");
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.engine().activeScene()->name(), "Elsewhere");
    // Special pieces destroyed by the unload must not spawn placeholders into the scene that
    // replaces theirs.
    EXPECT_EQ(w.engine().Find("Empty"), nullptr);
}

TEST(Piece, HintAnimationsPlayByKindAndStopAtTheEndOfTheirCycleWhenAsked) {
    BoardWorld w({.levels = kBoard});
    w.Run(2.1);
    game::MyGamePiece* p = w.At(0, 2);
    const std::vector<std::pair<int, std::string>> kinds = {
        {0, "Help"}, {1, "HelpRight"}, {2, "HelpLeft"}, {3, "HelpBottom"}, {4, "HelpTop"}};
    for (const auto& [kind, state] : kinds) {
        p->ShowBackgroundForHelp(kind);
        EXPECT_EQ(p->animator()->currentStateName(), state);
    }
    EXPECT_TRUE(w.grid().isHelpShowing);
    p->ShowBackgroundForHelp(7);  // no such kind: nothing new plays
    EXPECT_EQ(p->animator()->currentStateName(), "HelpTop");

    p->ShowBackgroundForHelp(1);
    // The stop is asked for at 1.5 s, in the second cycle, so the hint is still playing at 1.8 s
    // and has ended by 2.1 s, which fits a cycle of about one second.
    w.Run(1.5);  // input is open and nothing is pressed: the hint goes on
    EXPECT_TRUE(p->animator()->enabled());
    p->StopAfterEnd = true;
    w.Run(0.3);
    EXPECT_TRUE(p->animator()->enabled());  // within the second cycle
    w.Run(0.3);
    EXPECT_FALSE(p->animator()->enabled());  // it ended there

    // A cleared piece plays its way out even when a hint switched its controller off.
    p->Clear(true);
    EXPECT_TRUE(p->animator()->enabled());
    EXPECT_EQ(p->animator()->currentStateName(), "NormalClear");
}

}  // namespace
}  // namespace board_test
