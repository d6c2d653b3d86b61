#include <gtest/gtest.h>

#include <algorithm>

#include "board/BoosterBar.h"
#include "board/BoosterManager.h"
#include "board/BoosterPanel.h"
#include "board/BoosterProperties.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "shell/Settings.h"
#include "tests/board/BoardWorld.h"

using board_test::BoardWorld;

namespace {

// The shipped level screen, as a player meets it: level 5 (one goal, 18 blue), seed 7.
struct LevelScreen : ::testing::Test {
    BoardWorld w{{.level = 5, .seed = 7}};
    engine::GameObject* Find(const char* path) { return w.engine().activeScene()->Find(path, true); }
    std::string TextAt(const char* path) { return Find(path)->GetComponent<engine::Text>()->text; }
    game::Settings& panel() { return *Find("Canvas/Settings")->GetComponent<game::Settings>(); }
    void Back() {
        w.engine().input.PressKey(engine::Back);
        w.engine().Frame(1.0 / 60);
        w.engine().input.ReleaseKey(engine::Back);
        w.Run(0.5);
    }
};

TEST_F(LevelScreen, TheBackKeyLeavesAtOnceBeforeTheFirstMoveWithoutTakingALife) {
    w.Run(2.5);
    Back();
    EXPECT_TRUE(panel().loadingMainPage);
    EXPECT_FALSE(Find("Canvas/ExitWindow")->activeSelf());
    EXPECT_TRUE(Find("Canvas/Curtain")->activeSelf());
    w.Run(2.5);
    EXPECT_FALSE(w.engine().prefs.HasKey(game::PrefKeys::currentLives));
}

TEST_F(LevelScreen, TheBackKeyOpensTheExitWindowAfterAMoveAndClosesItAgain) {
    w.Run(2.5);
    w.grid().PlayerPlayed = true;
    Back();
    EXPECT_TRUE(Find("Canvas/ExitWindow")->activeInHierarchy());
    EXPECT_FALSE(w.grid().GamePlayEnable);
    // The window shows each open goal with what is left of it, centred when it is alone.
    engine::GameObject* goal = Find("Canvas/ExitWindow/Goals/Goal1InExitWindow");
    EXPECT_TRUE(goal->activeSelf());
    EXPECT_FALSE(Find("Canvas/ExitWindow/Goals/Goal2InExitWindow")->activeSelf());
    EXPECT_EQ(goal->GetComponent<engine::Image>()->sprite, "goal_blue");
    EXPECT_EQ(TextAt("Canvas/ExitWindow/Goals/Goal1InExitWindow/Count"), "18");
    EXPECT_FLOAT_EQ(goal->transform.localPosition.x, 0.0f);
    Back();
    EXPECT_FALSE(Find("Canvas/ExitWindow")->activeInHierarchy());
    EXPECT_TRUE(w.grid().GamePlayEnable);
    EXPECT_FALSE(panel().loadingMainPage);
}

TEST_F(LevelScreen, TheBackKeyDoesNothingWhileTheOutOfMovesWindowHoldsTheScreen) {
    w.Run(2.5);
    w.grid().PlayerPlayed = true;
    w.level().CurrentMoveNumber = 1;
    w.level().DecreaseMoveNumber();
    w.Run(2.5);
    ASSERT_TRUE(Find("Canvas/OutOfMove")->activeInHierarchy());
    Back();
    EXPECT_FALSE(Find("Canvas/ExitWindow")->activeInHierarchy());
    EXPECT_TRUE(Find("Canvas/OutOfMove")->activeInHierarchy());
    EXPECT_FALSE(panel().loadingMainPage);
}

// The start banner shows the level and its goals, with their counts, before input opens.
TEST_F(LevelScreen, TheStartBannerShowsTheLevelAndItsGoalsBeforeInputOpens) {
    w.Run(1.0);
    EXPECT_FALSE(w.grid().GamePlayEnable);
    EXPECT_EQ(TextAt("Canvas/LevelStart/Title"), "مرحله 5");
    EXPECT_TRUE(Find("Canvas/LevelStart/Goals/Goal1")->activeSelf());
    EXPECT_FALSE(Find("Canvas/LevelStart/Goals/Goal2")->activeSelf());  // a one-goal level
    EXPECT_EQ(Find("Canvas/LevelStart/Goals/Goal1")->GetComponent<engine::Image>()->sprite, "goal_blue");
    EXPECT_EQ(TextAt("Canvas/LevelStart/Goals/Goal1/Count"), "18");
}

// A clear of the whole board the player set off shakes it; the quiet reshuffle of a board
// without moves does not.
TEST_F(LevelScreen, AWholeBoardClearShakesTheBoardButTheReshuffleDoesNot) {
    w.Run(2.5);
    auto* animator = w.grid().GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    w.grid().isClearedByDeadLock = true;
    w.grid().ClearAllPieces();
    EXPECT_FALSE(animator->IsInState(game::MyGrid::kBoardClearState));
    w.Run(3.0);
    w.grid().isClearedByDeadLock = false;
    w.grid().ClearAllPieces();
    EXPECT_TRUE(animator->IsInState(game::MyGrid::kBoardClearState));
}

// Read right to left, the booster buttons come in the order of the levels that open them;
// each locked placeholder sits under its button and names that level.
TEST_F(LevelScreen, BoosterButtonsReadInTheOrderOfTheLevelsThatOpenThem) {
    auto* manager = Find("BoosterManager")->GetComponent<game::BoosterManager>();
    ASSERT_EQ(manager->boosters.size(), manager->boostersOpeningLevel.size());
    std::vector<std::pair<float, int>> byPlace;  // x, opening level
    for (std::size_t i = 0; i < manager->boosters.size(); ++i) {
        engine::GameObject* button = manager->boosters[i].get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->name, "Booster" + std::to_string(i + 1));  // button i is kind i + 1
        const std::string locked = "Canvas/BoosterBar/" + button->name + " Locked";
        engine::GameObject* placeholder = Find(locked.c_str());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->transform.localPosition, button->transform.localPosition);
        EXPECT_EQ(placeholder->GetChild(0)->GetComponent<engine::Text>()->text,
                  "مرحله " + std::to_string(manager->boostersOpeningLevel[i]));
        byPlace.emplace_back(button->transform.localPosition.x, manager->boostersOpeningLevel[i]);
    }
    std::sort(byPlace.begin(), byPlace.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (std::size_t i = 1; i < byPlace.size(); ++i) EXPECT_LT(byPlace[i - 1].second, byPlace[i].second);
}

// The buy panel says what the booster on sale does, for each kind.
TEST_F(LevelScreen, TheBuyPanelSaysWhatTheBoosterOnSaleDoes) {
    w.Run(2.5);
    auto* panel = Find("Canvas/BuyBooster")->GetComponent<game::BoosterPanel>();
    ASSERT_EQ(panel->descriptions.size(), 5u);
    auto* bar = Find("Canvas/BoosterBar")->GetComponent<game::BoosterBar>();
    for (int kind = 1; kind <= 2; ++kind) {  // the kinds level 5 offers
        SCOPED_TRACE(kind);
        bar->Arm(kind);
        w.Run(0.5);
        ASSERT_TRUE(Find("Canvas/BuyBooster")->activeInHierarchy());
        const std::string said = TextAt("Canvas/BuyBooster/Description");
        EXPECT_FALSE(said.empty());
        EXPECT_EQ(said, panel->descriptions[static_cast<std::size_t>(kind - 1)]);
        Find("Canvas/BuyBooster")->GetComponent<game::BoosterProperties>()->CloseWindow();
        w.Run(1.5);
    }
}

}  // namespace
