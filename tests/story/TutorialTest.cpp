#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "story/TutorialEvent.h"
#include "tests/app/MainPageWorld.h"
#include "tests/board/BoardWorld.h"

// The level tutorials and the main page's through the shipped scenes and levels: what the
// player may touch at each step, and a player who follows the pointer to the end.
namespace {

using board_test::BoardWorld;
using board_test::Drag;
using board_test::Screen;

bool Touchable(const game::MyGamePiece* p) {
    if (!p) return false;
    for (const engine::HitArea2D* area : p->gameObject().GetComponents<engine::HitArea2D>())
        if (area->enabled()) return true;
    return false;
}

// The cells whose pieces take the pointer, in (x, y) order.
std::vector<std::pair<int, int>> TouchableCells(BoardWorld& w) {
    std::vector<std::pair<int, int>> out;
    for (int x = 0; x < w.grid().xDim; ++x)
        for (int y = 0; y < w.grid().yDim; ++y)
            if (Touchable(w.At(x, y))) out.emplace_back(x, y);
    return out;
}

bool AllTouchable(BoardWorld& w) {
    for (int x = 0; x < w.grid().xDim; ++x)
        for (int y = 0; y < w.grid().yDim; ++y)
            if (game::MyGamePiece* p = w.At(x, y); p && p->type != game::MyGrid::PieceType::Empty && !Touchable(p))
                return false;
    return true;
}

game::TutorialEvent* Tutorial(BoardWorld& w) { return w.engine().FindObjectOfType<game::TutorialEvent>(); }

bool Shown(BoardWorld& w, const std::string& path) {
    const engine::GameObject* o = w.engine().activeScene()->Find(path, true);
    return o && o->activeInHierarchy();
}

bool Press(BoardWorld& w, const std::string& path) {
    engine::GameObject* o = w.engine().activeScene()->Find(path, true);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    return button && button->Click();
}

// Two taps on the cell, the pointer coming onto it from off the board first.
void DoubleTap(BoardWorld& w, int x, int y) {
    engine::Engine& e = w.engine();
    e.input.MovePointer(glm::vec2(1, 1));
    e.Frame(1.0 / 60);
    for (int tap = 0; tap < 2; ++tap) {
        e.input.PressPointer(Screen(w, x, y));
        e.Frame(1.0 / 60);
        e.input.ReleasePointer(Screen(w, x, y));
        e.Frame(1.0 / 60);
    }
}

// The pointer on show: the cell under its tip and the gesture its hand plays.
struct Pointed {
    int x = -1, y = -1;
    std::string gesture;
};
std::optional<Pointed> PointerOnShow(BoardWorld& w) {
    game::TutorialEvent* tutorial = Tutorial(w);
    if (!tutorial) return std::nullopt;
    engine::Engine& e = w.engine();
    for (const engine::GameObject* pointer : tutorial->Pointers()) {
        if (!pointer || !pointer->activeInHierarchy()) continue;
        const glm::vec2 screen = e.screen.CanvasToScreen(glm::vec2(pointer->transform.position()));
        const glm::vec3 world = engine::Camera::Main(e)->ScreenToWorldPoint(glm::vec3(screen, 0));
        const glm::vec2 corner = w.grid().GetWorldPosition(0, 0);  // the top-left corner of cell (0, 0)
        Pointed p;
        p.x = static_cast<int>(std::floor(world.x - corner.x));
        p.y = static_cast<int>(std::floor(corner.y - world.y));
        p.gesture = pointer->GetChild(0)->GetComponent<engine::Animator>()->currentStateName();
        return p;
    }
    return std::nullopt;
}

// A swap of two touchable normal pieces that makes a match, when the pointer shows none.
bool PlayAFreeMove(BoardWorld& w) {
    game::MyGrid& g = w.grid();
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* a = w.At(x, y);
                game::MyGamePiece* b = w.At(x + dx, y + dy);
                if (!a || !b || a->type != game::MyGrid::PieceType::Normal || b->type != game::MyGrid::PieceType::Normal)
                    continue;
                if (!Touchable(a) || !Touchable(b)) continue;
                if (g.GetMatch(a, x + dx, y + dy).empty() && g.GetMatch(b, x, y).empty()) continue;
                Drag(w, x, y, x + dx, y + dy);
                return true;
            }
    return false;
}

TEST(LevelTutorial, LevelTwoStepsOnWithMovesOfTheUsablePiecesWhichStayTouchable) {
    BoardWorld w({.level = 2, .tutorials = true});
    w.Run(3.2);
    const std::string ui = "EventManager/2/Pages/";
    ASSERT_TRUE(Shown(w, ui + "Cursor1"));
    EXPECT_FALSE(w.grid().enableHelp);
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_EQ(TouchableCells(w), (Cells{{2, 1}, {2, 2}}));
    // A move elsewhere on the board is not taken: those pieces do not feel the pointer.
    const int moves = w.level().CurrentMoveNumber;
    Drag(w, 6, 4, 5, 4);
    w.Run(0.5);
    EXPECT_EQ(w.level().CurrentMoveNumber, moves);
    EXPECT_TRUE(Shown(w, ui + "Cursor1"));

    // Step 1: the taught match; the pieces of the next move become touchable.
    Drag(w, 2, 2, 2, 1);
    w.Run(0.1);
    EXPECT_FALSE(Shown(w, ui + "Cursor1"));
    EXPECT_FALSE(Shown(w, ui + "Cursor2"));  // the step's half-second
    w.Run(1.5);
    EXPECT_EQ(w.level().CurrentMoveNumber, moves - 1);
    ASSERT_TRUE(Shown(w, ui + "Cursor2"));
    EXPECT_TRUE(Shown(w, ui + "DialougBox2"));
    EXPECT_FALSE(w.grid().PlayerPlayed);
    EXPECT_TRUE(Touchable(w.At(6, 4)));
    EXPECT_TRUE(Touchable(w.At(5, 4)));
    const auto stepOne = PointerOnShow(w);
    ASSERT_TRUE(stepOne);
    EXPECT_EQ(stepOne->x, 6);
    EXPECT_EQ(stepOne->y, 4);
    EXPECT_EQ(stepOne->gesture, "RightToLeft");

    // Step 2: four in a column make a row rocket. Every piece touchable before stays so
    // (the one pushed aside, the new ones of the refill), and the next move's join them.
    std::vector<engine::Ref<game::MyGamePiece>> before;
    for (auto [x, y] : TouchableCells(w)) before.emplace_back(w.At(x, y));
    Drag(w, 6, 4, 5, 4);
    w.Run(1.5);
    ASSERT_TRUE(Shown(w, ui + "Cursor3"));
    int alive = 0;
    for (const auto& piece : before)
        if (piece && !piece->gameObject().IsDestroyRequested()) {
            ++alive;
            EXPECT_TRUE(Touchable(piece.get())) << piece->x << "," << piece->y;
        }
    EXPECT_GT(alive, 0);
    EXPECT_TRUE(Touchable(w.At(2, 5)));
    EXPECT_TRUE(Touchable(w.At(1, 5)));
    ASSERT_NE(w.At(5, 6), nullptr);
    EXPECT_EQ(w.At(5, 6)->type, game::MyGrid::PieceType::Clear_Row);
    EXPECT_FALSE(w.grid().enableHelp);
}

TEST(LevelTutorial, LevelFiveTakesNoTouchUntilThePressThenItsPiecesAndPointer) {
    BoardWorld w({.level = 5, .tutorials = true});
    const std::string ui = "EventManager/5/Pages/";
    // Input is open from 2 s, but no piece feels the pointer.
    w.Run(2.2);
    EXPECT_TRUE(w.grid().GamePlayEnable);
    EXPECT_TRUE(TouchableCells(w).empty());
    const int moves = w.level().CurrentMoveNumber;
    Drag(w, 4, 5, 3, 5);
    w.Run(0.3);
    EXPECT_EQ(w.level().CurrentMoveNumber, moves);
    EXPECT_FALSE(w.grid().PlayerPlayed);
    w.Run(1.0);
    ASSERT_TRUE(Shown(w, ui + "ButtonPage1"));
    EXPECT_TRUE(Shown(w, ui + "Arrow"));
    EXPECT_FALSE(Shown(w, ui + "Cursor1"));
    EXPECT_TRUE(TouchableCells(w).empty());

    ASSERT_TRUE(Press(w, ui + "ButtonPage1"));
    w.Run(0.1);
    EXPECT_FALSE(Shown(w, ui + "ButtonPage1"));
    EXPECT_FALSE(Shown(w, ui + "Arrow"));
    EXPECT_TRUE(TouchableCells(w).empty());  // until the next page is up
    w.Run(0.6);
    ASSERT_TRUE(Shown(w, ui + "Cursor1"));
    using Cells = std::vector<std::pair<int, int>>;
    EXPECT_EQ(TouchableCells(w), (Cells{{3, 5}, {4, 5}, {6, 3}, {6, 4}}));
    Drag(w, 4, 5, 3, 5);
    w.Run(1.5);
    EXPECT_EQ(w.level().CurrentMoveNumber, moves - 1);
    EXPECT_TRUE(Shown(w, ui + "Cursor2"));
    EXPECT_FALSE(w.grid().enableHelp);
}

TEST(LevelTutorial, ALevelWithoutATutorialIsLeftAsItIs) {
    BoardWorld w({.level = 3, .tutorials = true});
    w.Run(3.5);
    EXPECT_EQ(Tutorial(w), nullptr);
    const engine::GameObject* events = w.engine().activeScene()->Find("EventManager", true);
    ASSERT_NE(events, nullptr);
    for (int i = 0; i < events->childCount(); ++i) EXPECT_FALSE(events->GetChild(i)->activeSelf()) << i;
    EXPECT_TRUE(w.grid().enableHelp);
    EXPECT_TRUE(AllTouchable(w));
    EXPECT_TRUE(PlayAFreeMove(w));
}

// A player who does what the pointer shows, presses where a press is awaited and makes a
// move of their own only when nothing is shown: every tutorial ends, hints come back and
// every piece is touchable again.
TEST(LevelTutorial, EachTutorialLevelPlayedByThePointerEndsWithHintsAndEveryPieceBack) {
    struct Case {
        int level;
        std::vector<std::string> gestures;  // what the pointers showed, in order
        int ownMoves;                       // moves the player had to find alone
        std::uint32_t seed = 1;             // one whose refills do not end the level first
    };
    const Case cases[] = {
        {1, {"DownToTop"}, 1},
        {2, {"DownToTop", "RightToLeft", "RightToLeft", "DoubleClick"}, 0, 1},
        {5, {"RightToLeft", "DownToTop"}, 0},
        {8, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        BoardWorld w({.level = c.level, .seed = c.seed, .tutorials = true});
        w.Run(2.1);
        ASSERT_NE(Tutorial(w), nullptr);
        std::vector<std::string> gestures;
        int ownMoves = 0;
        double waited = 0;
        for (int turn = 0; Tutorial(w) && turn < 200; ++turn) {
            ASSERT_NE(w.engine().Find("Board"), nullptr) << "the level ended at turn " << turn;
            // The player waits for the pieces to come to rest.
            for (int frame = 0; frame < 1200 && (!w.grid().GamePlayEnable || w.grid().isFilling); ++frame) w.Run(1.0 / 60);
            game::TutorialEvent* tutorial = Tutorial(w);
            if (engine::GameObject* press = tutorial->PressControl()) {
                ASSERT_TRUE(press->GetComponent<engine::Button>()->Click());
                w.Run(0.6);
            } else if (auto pointed = PointerOnShow(w)) {
                gestures.push_back(pointed->gesture);
                const int x = pointed->x, y = pointed->y;
                if (pointed->gesture == "DoubleClick") {
                    ASSERT_TRUE(Touchable(w.At(x, y)));
                    DoubleTap(w, x, y);
                } else {
                    const int dx = pointed->gesture == "RightToLeft" ? -1 : pointed->gesture == "LeftToRight" ? 1 : 0;
                    const int dy = pointed->gesture == "DownToTop" ? -1 : pointed->gesture == "TopToDown" ? 1 : 0;
                    ASSERT_TRUE(Touchable(w.At(x, y)) && Touchable(w.At(x + dx, y + dy))) << x << "," << y;
                    Drag(w, x, y, x + dx, y + dy);
                }
                w.Run(2.0);
                waited = 0;
            } else if (waited < 2.0) {
                w.Run(0.25);
                waited += 0.25;
            } else {
                ASSERT_TRUE(PlayAFreeMove(w));
                ++ownMoves;
                w.Run(2.0);
                waited = 0;
            }
        }
        EXPECT_EQ(Tutorial(w), nullptr);
        EXPECT_EQ(gestures, c.gestures);
        EXPECT_EQ(ownMoves, c.ownMoves);
        // The tutorial turns hints on just before it goes.
        ASSERT_NE(w.engine().Find("Board"), nullptr) << "the level ended first";
        EXPECT_TRUE(w.grid().enableHelp);
        EXPECT_TRUE(AllTouchable(w));
        EXPECT_EQ(w.engine().activeScene()->Find("EventManager/" + std::to_string(c.level), true), nullptr);
        for (const std::string& line : w.Problems()) ADD_FAILURE() << line;
    }
}

TEST(MainPageTutorial, AskedTwiceForLevelThreeItShowsOnceAndIsRemembered) {
    testing_support::MainPage p([](engine::Prefs& s) {
        s.SetInt(game::PrefKeys::FinalLevel, 3);
        s.SetInt(game::PrefKeys::NextCutsceneNumber, 2);
    });
    // The main page asked for level 3 when it opened.
    EXPECT_TRUE(p.At("EventManager/3").activeSelf());
    EXPECT_EQ(p.e().prefs.GetInt(game::PrefKeys::EventForMainBasedOnLevel(3), 0), 1);
    p.Run(1.5);
    ASSERT_TRUE(p.Shown("EventManager/3/Pages/Stars"));
    // Asked again (the pre-level window opening): nothing new.
    auto* events = p.At("EventManager").GetComponent<game::EventManager>();
    events->RunEvent(3);
    EXPECT_TRUE(p.Shown("EventManager/3/Pages/Stars"));
    ASSERT_TRUE(p.Tap("EventManager/3/Pages/Stars"));
    p.Run(0.2);
    EXPECT_EQ(p.e().activeScene()->Find("EventManager/3", true), nullptr);
    // The next launch asks again and shows nothing.
    p.Restart();
    p.Run(1.5);
    EXPECT_FALSE(p.At("EventManager/3").activeSelf());
    EXPECT_FALSE(p.Shown("EventManager/3/Pages/Stars"));
}

TEST(MainPageTutorial, ThePreLevelPagesWaitForTheWindowAndShowOneAfterTheOther) {
    testing_support::MainPage p([](engine::Prefs& s) {
        s.SetInt(game::PrefKeys::FinalLevel, 2);
        s.SetInt(game::PrefKeys::NextCutsceneNumber, 2);
    });
    p.Run(2);
    EXPECT_TRUE(p.At("EventManager/2").activeSelf());
    EXPECT_FALSE(p.Shown("EventManager/2/Pages/Goals"));  // the window is not open yet
    ASSERT_TRUE(p.Tap("Canvas/General/LevelButton"));
    p.Run(1.5);
    ASSERT_TRUE(p.Shown("EventManager/2/Pages/Goals"));
    EXPECT_FALSE(p.Shown("EventManager/2/Pages/Boosters"));
    ASSERT_TRUE(p.Tap("EventManager/2/Pages/Goals"));
    p.Run(1.0);
    EXPECT_FALSE(p.Shown("EventManager/2/Pages/Goals"));
    ASSERT_TRUE(p.Shown("EventManager/2/Pages/Boosters"));
    ASSERT_TRUE(p.Tap("EventManager/2/Pages/Boosters"));
    p.Run(0.2);
    EXPECT_EQ(p.e().activeScene()->Find("EventManager/2", true), nullptr);
    EXPECT_TRUE(p.Shown("Canvas/IntroUI/IntroWindow"));
}

}  // namespace
