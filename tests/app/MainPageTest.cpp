/*
 * Starts the real game on its main page, taps objects by their scene path, lets time run, and
 * checks what is shown and what the store holds. Each page has its own temporary store, filled by
 * a callback before the game launches, so the page comes up with those values already in place.
 * Tests that loop over cases build a new page for each, and nothing carries over from one case to
 * the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/GameApp.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "tests/app/MainPageWorld.h"
#include "tests/support/TestEngine.h"

namespace {

using game::PrefKeys;
using testing_support::MainPage;

TEST(MainPage, TheBackKeyOpensTheExitWindowAndASecondPressClosesIt) {
    MainPage p;
    EXPECT_FALSE(p.Shown("Canvas/ExitWindow"));
    p.Back();
    EXPECT_TRUE(p.Shown("Canvas/ExitWindow"));
    p.Back();
    // Back() has already run 0.6 seconds after the key; this adds time for the window to finish
    // closing before it is checked.
    p.Run(1.2);
    EXPECT_FALSE(p.Shown("Canvas/ExitWindow"));
    EXPECT_FALSE(p.e().app.quitRequested);
}

TEST(MainPage, PlayWithoutALifeOpensTheRefillWindowAndStaysHere) {
    MainPage p([](engine::Prefs& s) { s.SetInt(PrefKeys::currentLives, 0); });
    p.Play();
    EXPECT_TRUE(p.Shown("Canvas/RefillWindow"));
    // Long enough for a scene change to show itself, so a level that loaded late would fail the
    // next check.
    p.Run(3);
    EXPECT_EQ(p.Scene(), "MainPage");
}

TEST(MainPage, TheRefillWindowSellsFiveLivesForExactlyItsPrice) {
    struct Case {
        int coins;
        int livesAfter, coinsAfter;
        bool refused;
    };
    // Both sides of the price of 900: with 900 coins the purchase leaves 0 coins and 5 lives, with
    // 899 it is refused and both values stay as they were.
    for (const Case& c : {Case{900, 5, 0, false}, Case{899, 0, 899, true}}) {
        SCOPED_TRACE(c.coins);
        MainPage p([&c](engine::Prefs& s) {
            s.SetInt(PrefKeys::currentLives, 0);
            s.SetInt(PrefKeys::Coins, c.coins);
        });
        p.Play();
        // A failed ASSERT inside Play() returns from Play() alone, so the window is checked again
        // here before its button is tapped.
        ASSERT_TRUE(p.Shown("Canvas/RefillWindow"));
        ASSERT_TRUE(p.Tap("Canvas/RefillWindow/Panel/BuyButton"));
        p.Run(1.5);
        // Pref() gives -1 for a missing key, so a value that was not stored cannot pass as 0.
        EXPECT_EQ(p.Pref(PrefKeys::currentLives), c.livesAfter);
        EXPECT_EQ(p.Pref(PrefKeys::Coins), c.coinsAfter);
        EXPECT_EQ(p.Shown("Canvas/RefillWindow/Panel/NotEnoughCoins"), c.refused);
        EXPECT_EQ(p.At("Canvas/General/TopBar/Coins").GetComponent<engine::Text>()->text, std::to_string(c.coinsAfter));
    }
}

TEST(MainPage, TheWindowOpensUpToTheLastLevelAndPastItSaysNoLevelYet) {
    struct Case {
        int level;
        bool window;
    };
    // Level 40 is the last one that opens a window; 41 is what the store holds once it is won.
    for (const Case& c : {Case{40, true}, Case{41, false}}) {
        SCOPED_TRACE(c.level);
        MainPage p([&c](engine::Prefs& s) { s.SetInt(PrefKeys::FinalLevel, c.level); });
        ASSERT_TRUE(p.Tap("Canvas/General/LevelButton"));
        p.Run(1.5);
        EXPECT_EQ(p.Shown("Canvas/IntroUI/IntroWindow"), c.window);
        EXPECT_EQ(p.Shown("Canvas/NoLevel"), !c.window);
    }
}

TEST(MainPage, ALevelOfOneGoalShowsOneGoalAndOfTwoGoalsTwo) {
    struct Case {
        int level;
        bool twoGoals;
    };
    // These numbers rest on the level content: 12 has one goal and 7 has two. Changing those
    // levels means choosing others here.
    for (const Case& c : {Case{12, false}, Case{7, true}}) {
        SCOPED_TRACE(c.level);
        MainPage p([&c](engine::Prefs& s) { s.SetInt(PrefKeys::FinalLevel, c.level); });
        ASSERT_TRUE(p.Tap("Canvas/General/LevelButton"));
        p.Run(1.5);
        ASSERT_TRUE(p.Shown("Canvas/IntroUI/IntroWindow"));
        EXPECT_TRUE(p.Shown("Canvas/IntroUI/IntroWindow/Goal1"));
        // A level of one goal takes the second goal away.
        engine::GameObject* second = p.e().activeScene()->Find("Canvas/IntroUI/IntroWindow/Goal2", true);
        // A missing object and an inactive one both count as taken away.
        EXPECT_EQ(second && second->activeInHierarchy(), c.twoGoals);
        // One goal stands in the middle; two stand side by side.
        const float x = p.At("Canvas/IntroUI/IntroWindow/Goal1").transform.localPosition.x;
        if (c.twoGoals)
            EXPECT_GT(x, 50.0f);
        else
            EXPECT_NEAR(x, 0.0f, 1.0f);
    }
}

TEST(MainPage, TwoOfPreGameBoosterOneShowTheirStockAndADoubleTapTakesTheChoiceBack) {
    MainPage p([](engine::Prefs& s) { s.SetInt(PrefKeys::PreGameBooster(1), 2); });
    ASSERT_TRUE(p.Tap("Canvas/General/LevelButton"));
    p.Run(1.5);
    EXPECT_EQ(p.At("Canvas/IntroUI/IntroWindow/Booster1/Stock/Count").GetComponent<engine::Text>()->text, "2");
    ASSERT_TRUE(p.Tap("Canvas/IntroUI/IntroWindow/Booster1"));
    // The choice has its own key, apart from the stock: the first tap stores 1, the second 0, and
    // the stock stays at 2. The key is a temporary string that lives until the call ends, so its
    // c_str() is valid throughout.
    EXPECT_EQ(p.Pref(PrefKeys::UsePreGameBooster(1).c_str()), 1);
    ASSERT_TRUE(p.Tap("Canvas/IntroUI/IntroWindow/Booster1"));
    EXPECT_EQ(p.Pref(PrefKeys::UsePreGameBooster(1).c_str()), 0);
    EXPECT_EQ(p.Pref(PrefKeys::PreGameBooster(1).c_str()), 2);  // spent only when the level starts
}

TEST(MainPage, AFullCurtainShowsOnlyAfterALevelWasLeft) {
    for (int left : {0, 1}) {
        SCOPED_TRACE(left);
        MainPage p([left](engine::Prefs& s) { s.SetInt(PrefKeys::ShowFullCurtain, left); });
        // Opened at once behind the closed curtain, which then goes away.
        EXPECT_EQ(p.At("Canvas/Curtain-Full").activeSelf(), left == 1);
        // The page has already run half a second at launch with the curtain still active; two more
        // seconds let it leave.
        p.Run(2);
        EXPECT_FALSE(p.Shown("Canvas/Curtain-Full"));
    }
}

}  // namespace

namespace {

TEST(MainPage, SoundEffectsOffSilenceTheCurtainsToo) {
    for (int effects : {1, 0}) {
        SCOPED_TRACE(effects);
        MainPage p([effects](engine::Prefs& s) { s.SetInt(PrefKeys::AudioEffects, effects); });
        for (const char* curtain : {"Canvas/Curtain-Full", "Canvas/Curtain"})
            EXPECT_EQ(p.At(curtain).GetComponent<engine::AudioSource>()->mute, effects == 0) << curtain;
        // The switch turns them back on (or off) with the shared player.
        ASSERT_TRUE(p.Tap("Canvas/General/SoundButtons/EffectsButton"));
        // One tap flips the starting state: with effects at 1 the curtain ends up muted, with 0 it
        // is heard again.
        EXPECT_EQ(p.At("Canvas/Curtain").GetComponent<engine::AudioSource>()->mute, effects == 1);
    }
}

}  // namespace
