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
#include "tests/support/PlayLevel.h"
#include "tests/support/StartedGame.h"
#include "tests/support/TestEngine.h"

namespace {

using game::PrefKeys;

// The whole game as a player starts it: no level asked for, a data folder of its own.
class Flow : public testing_support::StartedGame {
  public:
    game::MyGrid* Grid() { return e().FindObjectOfType<game::MyGrid>(true); }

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
    ASSERT_TRUE(testing_support::PlayLevelToAWin(f.e(), [&] { f.Step(); })) << "level 1 was not won by the hint";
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
