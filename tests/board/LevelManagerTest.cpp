/*
 * Drives whole level sessions in a simulated engine and checks what the player would see: screen
 * texts and icons, window states, stored coins, stars and lives, and the analytics events sent.
 * Each test builds a BoardWorld, usually with its own level text and with preferences written
 * before the scene loads, then advances game time and presses buttons by path. The helpers at the
 * top read the screen and turn two separate event records into plain strings that can be compared
 * whole. Preferences and events belong to the engine and outlast a scene change, while the level
 * and grid must be fetched again from the world afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/MainPageScene.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "board/PaperPlane.h"
#include "engine/Animator.h"
#include "engine/AudioLog.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/NumberCounter.h"
#include "tests/board/BoardWorld.h"

namespace board_test {
namespace {

using game::PrefKeys;
using LM = game::LevelManager;

// A 6 x 6 board of four colours with nothing on it, goals given by the head of the line.
std::string Line(const std::string& head) {
    // The head holds level number, moves, whether there is a second goal, then type and count for
    // each goal: "1,20,True,12,4,1,6" is level 1, 20 moves, 4 of goal type 12 and 6 of type 1. No
    // newline is added, so a caller joining several levels puts one between them.
    return head + ",6,6,0,0,0,0,4,0,1,3,4";
}
// Level 1 with 20 moves: goal 1 of 10 reds, and level 2 after it.
const std::string kLevels = Line("1,20,False,1,10,0,0") + "\n" + Line("2,20,False,0,12,0,0") + "\n";

// Hidden objects must be found too, since many checks ask whether something is inactive. The
// result is null for an unknown path, and callers that dereference it directly rely on the path
// being right.
engine::GameObject* Ui(BoardWorld& w, const std::string& path) {
    return w.engine().activeScene()->Find(path, true);
}
// Throws with the path in the message, so a misspelt path or a missing component fails the test
// with a readable reason instead of a null dereference.
template <class T>
T& UiOf(BoardWorld& w, const std::string& path) {
    engine::GameObject* o = Ui(w, path);
    if (!o) throw std::runtime_error("no " + path);
    T* t = o->GetComponent<T>();
    if (!t) throw std::runtime_error(path + " has no such component");
    return *t;
}
std::string CanvasState(BoardWorld& w) {
    return UiOf<engine::Animator>(w, "Canvas").currentStateName();
}
// Passes on the button's own answer to the click. Tests assert it where the press must work and
// ignore it for a second tap, where the effects are checked instead.
bool Press(BoardWorld& w, const std::string& path) {
    return UiOf<engine::Button>(w, path).Click();
}

// Names of queued events in order, limited to the resource and progression families so that other
// events cannot upset an exact comparison. rfind(prefix, 0) == 0 is a "starts with" test, and the
// empty default prefix lets both families through.
std::vector<std::string> MakerEvents(BoardWorld& w, const std::string& prefix = {}) {
    std::vector<std::string> out;
    for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(w.engine())->queue)
        if (ev.event_name.rfind(prefix, 0) == 0 &&
            (ev.event_name.rfind("resource:", 0) == 0 || ev.event_name.rfind("progression:", 0) == 0))
            out.push_back(ev.event_name);
    return out;
}
// nth counts from 0 among events of the same name: the && lets nth go down only on a name match,
// so nth = 1 skips one match and returns the second. The pointer leads into the queue itself, so
// read it before more events are added.
const OrvoGameAnalytics::OGA_EventModel* MakerEvent(BoardWorld& w, const std::string& name, int nth = 0) {
    for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(w.engine())->queue)
        if (ev.event_name == name && nth-- == 0) return &ev;
    return nullptr;
}
std::string Param(const OrvoGameAnalytics::OGA_EventModel* ev, const char* key) {
    if (!ev) return "<no event>";
    const auto* v = ev->parameters.Find(key);
    if (!v) return "<none>";
    if (auto* s = v->As<std::string>()) return *s;
    if (auto* f = v->As<float>()) return std::to_string(static_cast<int>(*f));
    return "<other>";
}
// The published SDK's events, written like the maker's names.
std::vector<std::string> PublishedEvents(BoardWorld& w) {
    // Resource strings carry the item type and id at the end, which the maker's names do not, as
    // in "resource:Source:Coin:98:Win:Win Level1". Progression status is written as its number;
    // the tests below pair 1 with Start, 2 with Complete and 3 with Fail. Other kinds of event are
    // skipped.
    std::vector<std::string> out;
    for (const auto& ev : published::PublishedSink::Of(w.engine()).events()) {
        if (ev.kind == published::PublishedEvent::Kind::Resource)
            out.push_back(std::string("resource:") + (ev.flowType == published::FlowType::Sink ? "Sink" : "Source") + ":" +
                          ev.currency + ":" + std::to_string(static_cast<int>(ev.amount)) + ":" + ev.itemType + ":" +
                          ev.itemId);
        else if (ev.kind == published::PublishedEvent::Kind::Progression)
            out.push_back(std::string("progression:") + std::to_string(static_cast<int>(ev.progressionStatus)) + ":" +
                          ev.progression01);
    }
    return out;
}

// Runs until `done` holds, at most `limit` seconds of game time.
bool RunUntil(BoardWorld& w, const std::function<bool()>& done, double limit = 30) {
    // The condition is tested before each frame, so one that already holds costs no game time, and
    // once more at the end so that the last frame's effect still counts.
    const double until = w.engine().time.time + limit;
    while (w.engine().time.time < until) {
        if (done()) return true;
        w.engine().Frame(1.0 / 60);
    }
    return done();
}

// On the main page: the level button opens the pre-level window and its play button starts
// the stored next level. True once the level scene has loaded.
bool PlayNextLevelFromTheMainPage(BoardWorld& w) {
    // Each step gives up with false instead of failing the test, so the caller has to assert the
    // result. Callers also run one more frame before they read the new level.
    if (w.engine().activeScene()->name() != "MainPage") return false;
    w.engine().Frame(1.0 / 60);
    if (!Press(w, "Canvas/General/LevelButton")) return false;
    if (!RunUntil(w, [&] { return Ui(w, "Canvas/IntroUI/IntroWindow")->activeInHierarchy(); }, 3)) return false;
    w.Run(1);
    if (!Press(w, "Canvas/IntroUI/IntroWindow/PlayButton")) return false;
    return RunUntil(w, [&] { return w.engine().activeScene()->name() == "Match3"; }, 5);
}

// The last move: moves at 0 and the out-of-moves check started.
void SpendLastMove(BoardWorld& w) {
    // Going through DecreaseMoveNumber from 1 starts the real out-of-moves check, which writing 0
    // straight into the counter would not do. It works at any point of a level, also after moves
    // were bought.
    w.level().CurrentMoveNumber = 1;
    w.level().DecreaseMoveNumber();
}

// --- Start of the level ------------------------------------------------------------------

TEST(LevelSession, AFirstLaunchWithAnEmptyStoreStartsLevelOneWithAnEmptyWallet) {
    // The store is emptied before the scene loads, because the level number, wallet and settings
    // checked below are already on screen when the world is ready.
    BoardWorld w({.beforeLoad = [](engine::Engine& e) { e.prefs.DeleteAll(); }});  // the shipped levels
    LM& l = w.level();
    EXPECT_EQ(l.levelNumber, 1);
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/LevelNumber").text, "1");
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/MovesBadge/MoveCounter").text, "20");
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/CoinsTotal").text, "0");
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/StarTotal").text, "0");
    EXPECT_EQ(UiOf<engine::Image>(w, "Canvas/Goal1").sprite, "goal_red");
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/Goal1 Counter").text, "10");
    EXPECT_FALSE(Ui(w, "Canvas/Goal2")->activeSelf());  // one goal
    EXPECT_FALSE(Ui(w, "Canvas/Goal1/Tick")->activeSelf());
    EXPECT_EQ(l.Goal1NumberTotal, 10);
    EXPECT_EQ(MakerEvents(w), std::vector<std::string>{"progression:Start:Level1"});
    EXPECT_EQ(PublishedEvents(w), std::vector<std::string>{"progression:1:Level1"});
    // Settings follow the defaults: music and effects on.
    EXPECT_EQ(UiOf<engine::Image>(w, "Canvas/QuickButtons/MusicButton/Icon").sprite, "ui_music_on");
    // 2.9 s and then 3.1 s stand on either side of the 3 s mark, which leaves a margin for the
    // length of a frame.
    w.Run(2.9);
    EXPECT_FALSE(w.engine().Find("MatchAudios"));
    w.Run(0.2);
    EXPECT_TRUE(w.engine().Find("MatchAudios"));  // the match sounds come 3 s in
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. The same form closes several tests below.
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

TEST(LevelSession, GoalIconsShowAColourOrThePieceOfTheGoal) {
    struct Case {
        std::string head;
        std::string icon1, icon2;  // empty icon2: goal 2 is hidden
    };
    // The fourth and sixth fields of the head choose the icons: type 12 shows the walnut and type
    // 1 the red colour in the second case. Types 1 and 3 show colour icons, while 5, 12 and 13
    // show pieces.
    const Case cases[] = {
        {"1,20,False,3,10,0,0", "goal_green", ""},
        {"1,20,True,12,4,1,6", "walnut_s0", "goal_red"},           // the first of the walnut's stages
        {"1,20,True,5,2,13,3", "special_clear_column", "khamehi_s0"},  // a rocket shows the column piece
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head);
        BoardWorld w({.levels = Line(c.head)});
        EXPECT_EQ(UiOf<engine::Image>(w, "Canvas/Goal1").sprite, c.icon1);
        EXPECT_EQ(Ui(w, "Canvas/Goal2")->activeSelf(), !c.icon2.empty());
        if (!c.icon2.empty()) {
            EXPECT_EQ(UiOf<engine::Image>(w, "Canvas/Goal2").sprite, c.icon2);
        }
    }
}

// The setting has to hold at two separate moments: when the match sounds would come on after 3 s,
// and when the loss would play its sound. The window still opens with effects off, so the wait for
// it works in both cases.
TEST(LevelSession, SoundEffectsSwitchedOffStayOffThroughTheLevel) {
    struct Case {
        int effects;
        bool boardAudio, loseSoundPlayed;
    };
    for (const Case& c : {Case{1, true, true}, Case{0, false, false}}) {
        SCOPED_TRACE(c.effects);
        BoardWorld w({.levels = kLevels, .beforeLoad = [&c](engine::Engine& e) {
                          e.prefs.SetInt(PrefKeys::AudioEffects, c.effects);
                      }});
        auto* audio = w.grid().GetComponent<engine::AudioSource>();
        w.Run(3.1);  // past the moment the match sounds come on
        EXPECT_EQ(audio->enabled(), c.boardAudio);
        SpendLastMove(w);
        ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/OutOfMove")->activeInHierarchy(); }, 5));
        EXPECT_EQ(w.engine().Shared<engine::AudioLog>().Count(engine::AudioEvent::Kind::Play, "level_lost"),
                  c.loseSoundPlayed ? 1 : 0);
    }
}

TEST(LevelSession, LoadLevelCompleteRebuildsTheBoardWithAnotherLevel) {
    // The second level differs in size, moves and contents: 4 wide, 5 high, 15 moves and a stone
    // at (1, 1). Values left over from the 6 x 6 level would therefore show.
    BoardWorld w({.levels = Line("1,20,False,1,10,0,0") + "\n2,15,False,0,12,0,0,4,5,0,1,1,1,Stone,0,4,0,1,3,4\n"});
    w.Run(2.1);
    ASSERT_EQ(w.grid().xDim, 6);
    w.level().LoadLevelComplete(2);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.grid().xDim, 4);
    EXPECT_EQ(w.grid().yDim, 5);
    EXPECT_EQ(w.level().moveNumber, 15);
    EXPECT_EQ(w.At(1, 1)->Type(), game::MyGrid::PieceType::Stone);
    // Only the new build's pieces are left on the board.
    int pieces = 0;
    // Pieces of the old board may still hang under it while their removal is pending, so those
    // marked for destruction are left out. Counting them could add up to 36 old pieces to the 20
    // new ones.
    engine::GameObject& board = w.grid().gameObject();
    for (int i = 0; i < board.childCount(); ++i)
        if (auto* p = board.GetChild(i)->GetComponent<game::MyGamePiece>(); p && !board.GetChild(i)->IsDestroyRequested())
            ++pieces;
    EXPECT_EQ(pieces, 4 * 5);
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

// --- Moves ---------------------------------------------------------------------------------

TEST(LevelSession, TheCounterWarnsFromFiveMovesLeft) {
    // Seven moves put the first decrease just above the limit and the second one on it.
    BoardWorld w({.levels = Line("1,7,False,1,10,0,0")});
    auto& counter = UiOf<engine::Animator>(w, "Canvas/MovesBadge/MoveCounter");
    w.level().DecreaseMoveNumber();  // 6 left
    w.engine().Frame(1.0 / 60);
    EXPECT_FALSE(counter.IsInState(LM::kMoveCounterWarning));
    w.level().DecreaseMoveNumber();  // 5 left
    // No frame runs between the decrease and this check, so the warning state must be entered
    // within the call itself.
    EXPECT_TRUE(counter.IsInState(LM::kMoveCounterWarning));
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/MovesBadge/MoveCounter").text, "5");
}

TEST(LevelSession, OutOfMovesOpensTheWindowUnlessTheGoalsAreMetWithinHalfASecond) {
    struct Case {
        const char* what;
        double goalAt;  // seconds after the last move; < 0: never
        bool planeFlying;
        bool lost;         // the level was counted lost
        bool outOfMoves;   // and its window shows
    };
    // Without a plane the loss is decided 0.5 s after the last move, so 0.4 and 0.6 lie on either
    // side of it. A plane in the air stretches that to about 3 s, which is why 2.9 s is still in
    // time.
    const Case cases[] = {
        {"goal met at 0.4 s", 0.4, false, false, false},
        {"goal never met", -1, false, true, true},
        // Lost at 0.5 s, but the win that comes before the window takes the board (and the
        // window's routine) with it.
        {"goal met at 0.6 s", 0.6, false, true, false},
        {"a plane flies: the goal met at 2.9 s still counts", 2.9, true, false, false},
        {"a plane flies: the goal never met", -1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoardWorld w({.levels = kLevels});
        LM& l = w.level();
        w.Run(2.1);
        // The plane's presence is what lengthens the wait. With its component disabled it cannot
        // finish its flight and leave before the time under test.
        if (c.planeFlying)  // a plane in the air, held where it is
            w.engine().activeScene()->Create("Plane").AddComponentWith<game::PaperPlane>(
                [](game::PaperPlane& p) { p.SetEnabled(false); });
        SpendLastMove(w);
        EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/MovesBadge/MoveCounter").text, "0");
        if (c.goalAt >= 0) {
            w.Run(c.goalAt);
            l.GoalIsComplete(1);
        }
        // Long enough to pass the decision even when no goal was met: 0.6 s against 0.5, or 3.1 s
        // with a plane. The loss flag is read here, before the window has had time to come.
        w.Run(c.planeFlying ? 3.1 : 0.6);
        EXPECT_EQ(l.lose, c.lost);
        // Time for whichever ending applies to reach its canvas state. In the 0.6 s case the loss
        // flag stays set although the win takes over, so the flag alone does not tell which window
        // shows.
        w.Run(4.0);
        EXPECT_EQ(Ui(w, "Canvas/OutOfMove")->activeSelf(), c.outOfMoves);
        EXPECT_EQ(CanvasState(w), c.outOfMoves ? LM::kOutOfMove : LM::kCompleteLevel);
    }
}

TEST(LevelSession, TheOutOfMovesWindowComesAfterItsDelaysWithThePriceAndTheOpenGoals) {
    BoardWorld w({.levels = Line("1,20,True,1,10,12,0")});  // the walnut goal is met from the start
    w.Run(2.1);
    w.level().GoalIsComplete(2);
    SpendLastMove(w);
    // 0.5 s to the loss, 0.9 s to the price, then 0.5 of the 0.55 s before the window: 1.9 s in
    // all. The price is up but the window is not, and the next 0.1 s crosses 1.95 s.
    w.Run(0.5 + 0.9 + 0.5);
    EXPECT_TRUE(w.level().lose);
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/OutOfMove/BuyMovesButton/RequiredCoinsForThisPurchase").text, "300");
    EXPECT_NE(CanvasState(w), LM::kOutOfMove);  // 0.55 s after the price
    w.Run(0.1);
    EXPECT_EQ(CanvasState(w), LM::kOutOfMove);
    // The canvas state changes first; the objects it switches on and off are checked one frame
    // later.
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(Ui(w, "Canvas/OutOfMove")->activeSelf());
    EXPECT_TRUE(Ui(w, "Canvas/BlackPage")->activeSelf());
    EXPECT_FALSE(Ui(w, "Canvas/QuickButtons")->activeSelf());
    EXPECT_EQ(UiOf<engine::Image>(w, "Canvas/OutOfMove/Goals/Goal1InOutOfMove").sprite, "goal_red");
    EXPECT_TRUE(Ui(w, "Canvas/OutOfMove/Goals/Goal1InOutOfMove")->activeSelf());
    EXPECT_FALSE(Ui(w, "Canvas/OutOfMove/Goals/Goal2InOutOfMove")->activeSelf());  // met: not shown
    EXPECT_FALSE(w.grid().GamePlayEnable);
}

// With prices 300 and 600 the coins go 5000, 4700, 4100, 3500, the third purchase repeating the
// last price. With an empty list each purchase costs 900, so they go 4100, 3200, 2300.
TEST(LevelSession, FiveMovesCostTheListedPricesTheLastOneOnceTheListRunsOut) {
    struct Case {
        std::vector<int> list;
        std::vector<int> charged;
    };
    const Case cases[] = {
        {{300, 600}, {300, 600, 600}},
        {{}, {900, 900, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.size());
        BoardWorld w({.levels = kLevels, .beforeLoad = [](engine::Engine& e) { e.prefs.SetInt(PrefKeys::Coins, 5000); }});
        // Replaced before the first loss, so that the first offer already uses this list.
        w.level().requiredCoinsList = c.list;
        w.Run(2.1);
        int coins = 5000;
        for (std::size_t i = 0; i < c.charged.size(); ++i) {
            SCOPED_TRACE(i);
            SpendLastMove(w);
            ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/OutOfMove")->activeInHierarchy(); }, 5));
            ASSERT_TRUE(Press(w, "Canvas/OutOfMove/BuyMovesButton"));
            coins -= c.charged[i];
            EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Coins, 0), coins);
            EXPECT_EQ(w.level().CurrentMoveNumber, 5);  // set to 5, not increased
            EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/MovesBadge/MoveCounter").text, "5");
            // The loss must be taken back along with the moves, or the level would stay lost while
            // the player goes on.
            EXPECT_FALSE(w.level().lose);
            EXPECT_TRUE(w.grid().GamePlayEnable);
            EXPECT_FALSE(Ui(w, "Canvas/OutOfMove")->activeSelf());
            EXPECT_TRUE(Ui(w, "Canvas/QuickButtons")->activeSelf());
            const std::string name = "resource:Sink:Coin:" + std::to_string(c.charged[i]);
            // Earlier purchases stay in the queue, so a repeated price needs the right occurrence.
            // Prices 300, 600, 600 give nth 0, 0, 1, and three times 900 gives 0, 1, 2. This looks
            // back two purchases, which is enough for three.
            const int nth = i > 0 && c.charged[i] == c.charged[i - 1] ? (i > 1 && c.charged[i] == c.charged[i - 2] ? 2 : 1) : 0;
            auto* ev = MakerEvent(w, name, nth);
            ASSERT_NE(ev, nullptr) << name;
            EXPECT_EQ(Param(ev, "totalAmount"), std::to_string(coins));
            EXPECT_EQ(Param(ev, "itemType"), "ConvertCoinToMove");
            EXPECT_EQ(Param(ev, "itemId"), "Convert Coin To Move For Level1");
            w.Run(1.0);  // the window's way back
            EXPECT_TRUE(w.grid().GamePlayEnable);
        }
        // Purchases are counted past the end of the price list as well.
        EXPECT_EQ(w.level().coinConvertTimes, 3);
        // One event for the level start and one for each purchase: 1 + 3 = 4.
        EXPECT_EQ(PublishedEvents(w).size(), 1u + c.charged.size());
    }
}

TEST(LevelSession, BuyingMovesWithoutEnoughCoinsOpensTheCoinWindowAndChargesNothing) {
    // One coin short of the price of 300, the closest case that must be refused.
    BoardWorld w({.levels = kLevels, .beforeLoad = [](engine::Engine& e) { e.prefs.SetInt(PrefKeys::Coins, 299); }});
    w.level().requiredCoinsList = {300};
    w.Run(2.1);
    SpendLastMove(w);
    ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/OutOfMove")->activeInHierarchy(); }, 5));
    ASSERT_TRUE(Press(w, "Canvas/OutOfMove/BuyMovesButton"));
    EXPECT_TRUE(Ui(w, "Canvas/OutOfCoin")->activeSelf());
    EXPECT_EQ(CanvasState(w), LM::kOutOfCoin);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Coins, 0), 299);
    // A refused purchase leaves the level as it was: no moves, still lost, and no input on the
    // board. Closing the coin window therefore returns to the same offer.
    EXPECT_EQ(w.level().CurrentMoveNumber, 0);
    EXPECT_TRUE(w.level().lose);
    EXPECT_FALSE(w.grid().GamePlayEnable);
    EXPECT_TRUE(MakerEvents(w, "resource:").empty());
    ASSERT_TRUE(Press(w, "Canvas/OutOfCoin/CloseButton"));
    EXPECT_FALSE(Ui(w, "Canvas/OutOfCoin")->activeSelf());
    EXPECT_TRUE(Ui(w, "Canvas/OutOfMove")->activeSelf());  // back to the offer
}

// --- Winning -------------------------------------------------------------------------------

TEST(LevelSession, AWinWithFourMovesLeftAndGoalsOf20And10Pays98CoinsAndAStar) {
    BoardWorld w({.levels = Line("1,20,True,1,20,3,10") + "\n" + Line("2,20,False,0,12,0,0"),
                  .beforeLoad = [](engine::Engine& e) {
                      e.prefs.SetInt(PrefKeys::Coins, 50);
                      e.prefs.SetInt(PrefKeys::Stars, 2);
                      e.prefs.SetInt(PrefKeys::NextCutsceneNumber, 2);  // past the story's opening
                  }});
    // Collecting leads to the main page, so that scene is registered first. Tests that stay in the
    // level do without it.
    app::MainPageScene::Register(w.engine());
    w.Run(2.1);
    LM& l = w.level();
    game::MyGrid& g = w.grid();
    // The goals are reported as met without clearing any pieces, so the reward is seen to come
    // from the level's goal totals and the moves left.
    l.CurrentMoveNumber = 4;
    l.GoalIsComplete(1);
    EXPECT_TRUE(g.GamePlayEnable);  // one goal of two
    EXPECT_TRUE(Ui(w, "Canvas/Goal1/Tick")->activeSelf());
    EXPECT_FALSE(Ui(w, "Canvas/Goal1 Counter")->activeSelf());
    l.GoalIsComplete(2);
    EXPECT_FALSE(g.GamePlayEnable);
    // 0.85 s and then 0.95 s after the last goal bracket the moment when the win state begins and
    // the board is switched off.
    w.Run(0.85);
    EXPECT_TRUE(g.gameObject().activeSelf());
    w.Run(0.1);
    EXPECT_EQ(CanvasState(w), LM::kCompleteLevel);
    EXPECT_FALSE(g.gameObject().activeSelf());  // the board goes with the win
    w.engine().Frame(1.0 / 60);
    EXPECT_TRUE(Ui(w, "Canvas/CompleteLevel")->activeSelf());
    // The three lines count up one after another.
    ASSERT_TRUE(RunUntil(w, [&] { return UiOf<engine::Text>(w, "Canvas/CompleteLevel/Counter3").text == "98"; }, 10));
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/CompleteLevel/Counter1").text, "90");
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/CompleteLevel/Counter2").text, "8");
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Coins, 0), 50);  // paid only on the button

    ASSERT_TRUE(Press(w, "Canvas/CompleteLevel/CollectButton"));
    // A second payment would make 246 coins and 4 stars and repeat the resource events, so the
    // checks below would catch it.
    Press(w, "Canvas/CompleteLevel/CollectButton");  // a second tap pays nothing
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Coins, 0), 148);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Stars, 0), 3);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::FinalLevel, 0), 2);
    // The order matters too: coins, then the star, then the completed level.
    EXPECT_EQ(MakerEvents(w), (std::vector<std::string>{"progression:Start:Level1", "resource:Source:Coin:98",
                                                        "resource:Source:Star:1", "progression:Complete:Level1"}));
    EXPECT_EQ(Param(MakerEvent(w, "resource:Source:Coin:98"), "totalAmount"), "148");
    EXPECT_EQ(Param(MakerEvent(w, "resource:Source:Coin:98"), "itemId"), "Win Level1");
    EXPECT_EQ(Param(MakerEvent(w, "resource:Source:Star:1"), "totalAmount"), "3");
    EXPECT_EQ(PublishedEvents(w), (std::vector<std::string>{"progression:1:Level1",
                                                            "resource:Source:Coin:98:Win:Win Level1",
                                                            "resource:Source:Star:1:Win:Win Level1",
                                                            "progression:2:Level1"}));
    // Back to the main page without a life taken, and on from there to the next level.
    ASSERT_TRUE(RunUntil(w, [&] { return w.engine().activeScene()->name() == "MainPage"; }, 5));
    w.engine().Frame(1.0 / 60);
    // The default of -1 keeps a missing entry apart from a stored number of lives.
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::currentLives, -1), 5);
    ASSERT_TRUE(PlayNextLevelFromTheMainPage(w));
    w.engine().Frame(1.0 / 60);
    // The level is fetched again from the world, because l refers to the level of the scene that
    // was left.
    EXPECT_EQ(w.level().levelNumber, 2);
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

TEST(LevelSession, WithPlayNextLevelAWinReplaysTheSceneAtOnce) {
    BoardWorld w({.levels = kLevels});
    LM& l = w.level();
    // Must be set before progress is saved, where the choice between the main page and the next
    // level takes effect.
    l.playNextLevel = true;
    w.Run(2.1);
    l.GoalIsComplete(1);
    w.Run(1.0);
    l.SaveProgress();
    w.engine().Frame(1.0 / 60);
    // The scene has the same name before and after, so the level number below is what proves the
    // reload.
    EXPECT_EQ(w.engine().activeScene()->name(), "Match3");
    EXPECT_EQ(w.level().levelNumber, 2);
}

// --- Whole levels ----------------------------------------------------------------------------

// The player's script: the first swap in scan order that makes a match, preferring one that
// matches the goal colour when `goalColour` is given.
bool PlayOneMove(BoardWorld& w, int goalColour) {
    game::MyGrid& g = w.grid();
    // Holds the two cells as x, y, x, y; -1 in the first place means no move has been found yet.
    int best[4] = {-1, -1, -1, -1};
    // Looking only at the neighbours one step up in x and in y visits each adjacent pair once. In
    // the last column and row that neighbour falls outside the board, which the null check below
    // deals with.
    for (int y = 0; y < g.yDim; ++y)
        for (int x = 0; x < g.xDim; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                game::MyGamePiece* a = w.At(x, y);
                game::MyGamePiece* b = w.At(x + dx, y + dy);
                if (!a || !b || a->Type() != game::MyGrid::PieceType::Normal ||
                    b->Type() != game::MyGrid::PieceType::Normal)
                    continue;
                // Each piece is tried at the other's cell, since a swap is worth making if either
                // of them matches there. Nothing moves yet; the swap is made by the drag at the
                // end.
                auto m1 = g.GetMatch(a, x + dx, y + dy);
                auto m2 = g.GetMatch(b, x, y);
                if (m1.empty() && m2.empty()) continue;
                const bool goal = (!m1.empty() && a->Color() == goalColour) || (!m2.empty() && b->Color() == goalColour);
                // The first match is kept as a fallback, and later ones replace it only if they
                // match the goal colour. With -1 as the goal colour, as in the loss test, the
                // fallback is what gets played.
                if (best[0] < 0 || goal) {
                    best[0] = x, best[1] = y, best[2] = x + dx, best[3] = y + dy;
                    // Leaves all three loops at once, so the first goal match in scan order is
                    // final.
                    if (goal) goto found;
                }
            }
found:
    // False means the board offers no swap that matches; both callers treat that as a failure.
    if (best[0] < 0) return false;
    Drag(w, best[0], best[1], best[2], best[3]);
    return true;
}

TEST(LevelSession, ShippedLevelOnePlayedToAWin) {
    BoardWorld w({.beforeLoad = [](engine::Engine& e) {
        e.prefs.DeleteAll();
        e.prefs.SetInt(PrefKeys::NextCutsceneNumber, 2);  // the opening cutscenes are not what this plays
    }});
    app::MainPageScene::Register(w.engine());
    w.Run(2.1);
    LM& level = w.level();
    game::MyGrid& grid = w.grid();
    int moves = 0;
    // The limit is the level's 20 moves, so the loop ends even if the goal is never reached.
    while (!level.AllGoalsComplete() && moves < 20) {
        ASSERT_TRUE(RunUntil(w, [&] { return grid.GamePlayEnable || level.AllGoalsComplete(); }, 20));
        // The goal can be met while the last swap is still playing out, and a further swap would
        // then spoil the move count checked below.
        if (level.AllGoalsComplete()) break;
        ASSERT_TRUE(PlayOneMove(w, /*red*/ 1));
        ++moves;
    }
    LM& l = level;
    ASSERT_TRUE(l.AllGoalsComplete()) << "goal left " << l.Goal1Number;
    const int left = l.CurrentMoveNumber;
    // Each swap costs exactly one move, however many matches follow from it.
    EXPECT_EQ(left, 20 - moves);
    ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/CompleteLevel")->activeInHierarchy(); }, 10));
    EXPECT_FALSE(l.lose);
    ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/CompleteLevel/Counter3")->activeSelf(); }, 10));
    ASSERT_TRUE(Press(w, "Canvas/CompleteLevel/CollectButton"));
    // The same rule as above with 10 reds: 8 moves left, for example, would pay 30 + 16 = 46
    // coins.
    const int reward = 10 * 3 + left * 2;
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Coins, -1), reward);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::Stars, -1), 1);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::FinalLevel, -1), 2);
    EXPECT_EQ(MakerEvents(w), (std::vector<std::string>{"progression:Start:Level1",
                                                        "resource:Source:Coin:" + std::to_string(reward),
                                                        "resource:Source:Star:1", "progression:Complete:Level1"}));
    EXPECT_EQ(PublishedEvents(w).size(), 4u);
    ASSERT_TRUE(RunUntil(w, [&] { return w.engine().activeScene()->name() == "MainPage"; }, 5));
    // The main page shows what the level paid, and its window offers the next level.
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(UiOf<engine::Text>(w, "Canvas/General/TopBar/Coins").text, std::to_string(reward));
    ASSERT_TRUE(PlayNextLevelFromTheMainPage(w));
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.level().levelNumber, 2);
    // The queue still holds the first level's events, so only the newest one is compared.
    EXPECT_EQ(MakerEvents(w).back(), "progression:Start:Level2");
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

TEST(LevelSession, ShippedLevelPlayedToALossAndLeftThroughTheWindow) {
    // Level 21: four butter blocks that matches never reach.
    BoardWorld w({.level = 21, .beforeLoad = [](engine::Engine& e) {
        e.prefs.SetInt(PrefKeys::currentLives, 5);
        e.prefs.SetInt(PrefKeys::NextCutsceneNumber, 2);  // past the story's opening
    }});
    app::MainPageScene::Register(w.engine());
    w.Run(2.1);
    // The move budget is read from the shipped level, so the test keeps working if that number
    // changes.
    const int budget = w.level().moveNumber;
    int moves = 0;
    while (!w.level().lose && moves < budget) {
        // A loss also ends the wait, because after the last move the board may not accept input
        // again.
        ASSERT_TRUE(RunUntil(w, [&] { return w.grid().GamePlayEnable || w.level().lose; }, 20));
        if (w.level().lose) break;
        ASSERT_TRUE(PlayOneMove(w, -1));
        ++moves;
    }
    // The loss came exactly when the moves ran out, neither earlier nor with moves to spare.
    ASSERT_EQ(moves, budget);
    ASSERT_TRUE(RunUntil(w, [&] { return Ui(w, "Canvas/OutOfMove")->activeInHierarchy(); }, 20));
    ASSERT_FALSE(w.level().AllGoalsComplete());
    EXPECT_EQ(w.level().CurrentMoveNumber, 0);
    ASSERT_TRUE(Press(w, "Canvas/OutOfMove/GiveUpButton"));
    // Counted twice, it would leave 3 lives and add a second life event to the lists below.
    Press(w, "Canvas/OutOfMove/GiveUpButton");  // a second tap does nothing more
    ASSERT_TRUE(RunUntil(w, [&] { return w.engine().activeScene()->name() == "MainPage"; }, 5));
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::currentLives, -1), 4);
    // A loss costs a life but does not move the stored level, so the main page offers level 21
    // again.
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::FinalLevel, -1), 21);
    EXPECT_EQ(w.engine().prefs.GetInt(PrefKeys::ShowFullCurtain, -1), 1);
    EXPECT_EQ(MakerEvents(w), (std::vector<std::string>{"progression:Start:Level21", "progression:Fail:Level21",
                                                        "resource:Sink:Live:1"}));
    EXPECT_EQ(PublishedEvents(w), (std::vector<std::string>{"progression:1:Level21", "progression:3:Level21",
                                                            "resource:Sink:Live:1:Lose:Lose In Level"}));
    ASSERT_TRUE(PlayNextLevelFromTheMainPage(w));
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.level().levelNumber, 21);  // the same level again
    EXPECT_TRUE(w.Problems().empty()) << w.Problems().front();
}

}  // namespace
}  // namespace board_test
