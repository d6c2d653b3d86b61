#include <gtest/gtest.h>

#include <sstream>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "tests/app/PlayStory.h"
#include "tests/support/TestEngine.h"

namespace {

using game::PrefKeys;

// The whole game as a player starts it: no level asked for, a data folder of its own.
class Flow {
  public:
    Flow() {
        std::ostringstream out, err;
        app::ParseResult r =
            app::ParseArgs({"--headless", "--frames", "1", "--seed", "3", "--data-dir", dir_.path().string()}, out, err);
        if (!r.options) throw std::runtime_error(err.str());
        int code = 0;
        game_ = app::Game::Start(*r.options, "", 1080, 1920, err, code);
        if (!game_) throw std::runtime_error(err.str());
    }
    engine::Engine& e() { return game_->engine(); }
    std::string Scene() { return e().activeScene() ? e().activeScene()->name() : std::string(); }
    engine::GameObject* At(const std::string& path) { return e().activeScene()->Find(path, true); }
    std::string Label(const std::string& path) {
        engine::GameObject* o = At(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no label " + path + ">";
    }
    bool Tap(const std::string& path) {
        engine::GameObject* o = At(path);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double until = e().time.time + seconds;
        while (e().time.time < until) {
            if (done()) return true;
            e().Frame(1.0 / 60);
        }
        return done();
    }
    game::MyGrid* Grid() { return e().FindObjectOfType<game::MyGrid>(true); }

    // One swap, the one the idle hint would show, dragged through the board's input.
    bool PlayTheHint() {
        game::MyGrid& g = *Grid();
        if (!g.FindBestMatch() || g.BestMatchNumber < 0) return false;
        const auto& best = g.Matches[static_cast<std::size_t>(g.BestMatchNumber)];
        const int direction = g.MatchDirections[static_cast<std::size_t>(g.BestMatchNumber)];
        game::MyGamePiece* mover = best.empty() ? nullptr : best.front().get();
        if (!mover) return false;
        const int dx = direction == 1 ? 1 : direction == 2 ? -1 : 0;
        const int dy = direction == 3 ? 1 : direction == 4 ? -1 : 0;
        app::ScriptedPlay play({{mover->X(), mover->Y(), mover->X() + dx, mover->Y() + dy}}, /*settle*/ true);
        for (int frames = 0; !play.done() && frames < 20000; ++frames) {
            play.BeforeFrame(e());
            if (!play.done()) e().Frame(1.0 / 60);
        }
        return play.played() == 1;
    }

    // The level and economy events of the maker's SDK, in the order raised.
    std::vector<std::string> MakerEvents() {
        std::vector<std::string> out;
        for (const auto& ev : OrvoGameAnalytics::OGA_SDK_Manager::Instance(e())->queue)
            if (ev.event_name.rfind("resource:", 0) == 0 || ev.event_name.rfind("progression:", 0) == 0)
                out.push_back(ev.event_name);
        return out;
    }
    std::size_t PublishedEvents() {
        std::size_t n = 0;
        for (const auto& ev : published::PublishedSink::Of(e()).events())
            n += ev.kind == published::PublishedEvent::Kind::Resource || ev.kind == published::PublishedEvent::Kind::Progression;
        return n;
    }

  private:
    testing_support::TempDir dir_;
    std::unique_ptr<app::Game> game_;
};

// Intro, main page, the pre-level window, level 1 played and won, and the main page again with
// what the level paid; the next level is offered.
TEST(GameFlow, FromTheIntroThroughTheMainPageToAWonFirstLevelAndBack) {
    Flow f;
    EXPECT_EQ(f.Scene(), "Intro");
    ASSERT_TRUE(f.RunUntil([&] { return f.Scene() == "MainPage"; }, 5));
    f.e().Frame(1.0 / 60);
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::ShowFullCurtain, -1), 0);
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::NumberOfEnteries, 0), 1);
    EXPECT_EQ(f.Label("Canvas/General/TopBar/Coins"), "0");
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::currentLives, -1), 5);

    // The first launch plays the story's first cutscene, which closes the curtain and loads
    // level 1.
    EXPECT_FALSE(f.At("Canvas/General")->activeInHierarchy());
    ASSERT_TRUE(testing_support::PlayCutscene(f.e()));
    ASSERT_TRUE(f.RunUntil([&] { return f.Scene() == "Match3"; }, 5));
    f.e().Frame(1.0 / 60);
    game::LevelManager* level = f.Grid()->levelManager();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelNumber, 1);

    // The level's tutorial first: the swap its pointer shows, then a tap on its page.
    ASSERT_TRUE(f.RunUntil([&] { return f.At("EventManager/1/Pages/Cursor")->activeInHierarchy(); }, 5));
    {
        app::ScriptedPlay taught({{3, 4, 3, 3}}, /*settle*/ true);
        for (int frames = 0; !taught.done() && frames < 20000; ++frames) {
            taught.BeforeFrame(f.e());
            if (!taught.done()) f.e().Frame(1.0 / 60);
        }
        ASSERT_EQ(taught.played(), 1) << taught.message();
    }
    ASSERT_TRUE(f.RunUntil([&] { return f.At("EventManager/1/Pages/BlackPageButton")->activeInHierarchy(); }, 3));
    ASSERT_TRUE(f.Tap("EventManager/1/Pages/BlackPageButton"));

    // Then played by the hint until its goals are met.
    for (int moves = 0; !level->AllGoalsComplete(); ++moves) {
        ASSERT_LT(moves, level->moveNumber) << "level 1 was not won by the hint";
        ASSERT_TRUE(f.RunUntil([&] { return f.Grid()->GamePlayEnable || level->AllGoalsComplete(); }, 20));
        if (level->AllGoalsComplete()) break;
        ASSERT_TRUE(f.PlayTheHint());
    }
    ASSERT_TRUE(f.RunUntil([&] { return f.At("Canvas/CompleteLevel/Counter3")->activeSelf(); }, 10));
    const int left = level->CurrentMoveNumber;
    ASSERT_TRUE(f.Tap("Canvas/CompleteLevel/CollectButton"));
    ASSERT_TRUE(f.RunUntil([&] { return f.Scene() == "MainPage"; }, 5));
    f.e().Frame(1.0 / 60);

    const int coins = f.e().prefs.GetInt(PrefKeys::Coins, -1);
    EXPECT_GT(coins, 0);
    EXPECT_GE(coins, left * 2);  // the moves left are paid for too
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::Stars, -1), 1);
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::FinalLevel, -1), 2);
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::currentLives, -1), 5);  // a win takes no life
    EXPECT_EQ(f.Label("Canvas/General/TopBar/Coins"), std::to_string(coins));
    EXPECT_EQ(f.Label("Canvas/General/TopBar/Stars"), "1");

    // The first launch's five lives, the level's start, its pay and its end.
    const std::vector<std::string> expected = {"resource:Source:Live:5", "progression:Start:Level1",
                                               "resource:Source:Coin:" + std::to_string(coins),
                                               "resource:Source:Star:1", "progression:Complete:Level1"};
    EXPECT_EQ(f.MakerEvents(), expected);
    EXPECT_EQ(f.PublishedEvents(), expected.size());

    // The second cutscene plays by itself; then the window offers level 2.
    EXPECT_FALSE(f.At("Canvas/General")->activeInHierarchy());
    ASSERT_TRUE(testing_support::PlayCutscene(f.e()));
    EXPECT_EQ(f.e().prefs.GetInt(PrefKeys::NextCutsceneNumber, -1), 2);
    ASSERT_TRUE(f.Tap("Canvas/General/LevelButton"));
    ASSERT_TRUE(f.RunUntil([&] { return f.At("Canvas/IntroUI/IntroWindow")->activeInHierarchy(); }, 3));
    EXPECT_NE(f.Label("Canvas/IntroUI/IntroWindow/Ribbon/Number").find('2'), std::string::npos);
}

}  // namespace
