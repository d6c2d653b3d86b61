/*
 * Checks which objects a level switches on: its tutorial, and the booster buttons with their stock
 * labels. Two tests build a small object tree inside the MakeEngine callback and keep a pointer to
 * the manager, which may be used only after MakeEngine has run that callback. The last test loads
 * a whole board and calls no manager itself.
 */
#include <gtest/gtest.h>

#include "board/BoosterManager.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/EventManager.h"
#include "tests/board/BoardWorld.h"
#include "tests/support/TestEngine.h"

namespace board_test {
namespace {

TEST(EventManager, RunEventActivatesTheTutorialNamedAfterTheLevel) {
    game::EventManager* events = nullptr;
    auto e = testing_support::MakeEngine([&](engine::Scene& s) {
        auto& root = s.Create("EventManager");
        events = &root.AddComponent<game::EventManager>();
        // All start inactive, so a child found active was switched on by RunEvent. "05" also reads
        // as the number 5 but comes after "5", and "Arrow" is no number.
        for (const char* name : {"Arrow", "2", "5", "05"}) s.Create(name, &root).SetActive(false);
    });
    engine::GameObject& root = events->gameObject();
    events->RunEvent(5);
    EXPECT_TRUE(root.Find("5")->activeSelf());
    EXPECT_FALSE(root.Find("05")->activeSelf());  // only the first child of the level
    EXPECT_FALSE(root.Find("2")->activeSelf());
    events->RunEvent(3);  // no tutorial for level 3
    EXPECT_FALSE(root.Find("2")->activeSelf());
    EXPECT_FALSE(root.Find("Arrow")->activeSelf());
    // In the level a tutorial plays every time; on the main page once per level.
    root.Find("5")->SetActive(false);
    events->RunEvent(5);
    EXPECT_TRUE(root.Find("5")->activeSelf());
    events->forMainScene = true;
    events->RunEvent(2);
    EXPECT_TRUE(root.Find("2")->activeSelf());
    EXPECT_EQ(e->prefs.GetInt(game::PrefKeys::EventForMainBasedOnLevel(2)), 1);
    root.Find("2")->SetActive(false);
    // The key of level 2 now holds 1, so this second call leaves the tutorial hidden.
    events->RunEvent(2);
    EXPECT_FALSE(root.Find("2")->activeSelf());
}

TEST(BoosterManager, OpenBoosterShowsTheUnlockedButtonsWithTheirStock) {
    game::BoosterManager* boosters = nullptr;
    auto e = testing_support::MakeEngine([&](engine::Scene& s) {
        auto& root = s.Create("BoosterManager");
        boosters = &root.AddComponent<game::BoosterManager>();
        for (int i = 1; i <= 3; ++i) {
            auto& button = s.Create("Booster " + std::to_string(i), &root);
            auto& badge = s.Create("Badge", &button);
            s.Create("Count", &badge).AddComponent<engine::Text>();
            boosters->boosters.emplace_back(&button);
        }
        // Runs parallel to boosters by index, while the stock keys below count from 1: kind 1 is
        // boosters[0].
        boosters->boostersOpeningLevel = {3, 6, 9};
    });
    e->prefs.SetInt(game::PrefKeys::InGameBoosterCount(1), 2);
    e->prefs.SetInt(game::PrefKeys::InGameBoosterCount(2), 0);
    auto label = [&](int i) {
        return boosters->boosters[static_cast<std::size_t>(i)]
            ->Find("Badge/Count")
            ->GetComponent<engine::Text>();
    };
    // Level 6 passes 3, equals 6 and falls short of 9, so a button opens on its level and not one
    // later.
    boosters->OpenBooster(6);
    EXPECT_TRUE(boosters->boosters[0]->activeSelf());
    EXPECT_EQ(label(0)->text, "2");
    EXPECT_TRUE(boosters->boosters[1]->activeSelf());
    EXPECT_EQ(label(1)->text, "+");
    EXPECT_FALSE(boosters->boosters[2]->activeSelf());
    EXPECT_FALSE(boosters->boosters[2]->Find("Badge")->activeSelf());
    // Level 2 is below every opening level, so the call must also hide buttons that the earlier
    // call showed.
    boosters->OpenBooster(2);
    EXPECT_FALSE(boosters->boosters[0]->activeSelf());
}

TEST(Match3Scene, TheBoardAsksForTheTutorialAndTheBoosterBarOfItsLevel) {
    BoardWorld w({.levels = "4,10,False,0,1,0,0,3,3,0,0,0", .level = 4, .author = [](game::MyGrid& g) {
                      engine::Scene& s = g.gameObject().scene();
                      s.Create("4", &g.eventManager->gameObject()).SetActive(false);
                  }});
    // The tutorial was added inactive and the test never calls RunEvent, so the board's own start
    // must have done it.
    EXPECT_TRUE(w.engine().Find("EventManager")->Find("4")->activeSelf());
    EXPECT_EQ(w.level().levelNumber, 4);
    EXPECT_EQ(w.grid().xDim, 3);
}

}  // namespace
}  // namespace board_test
