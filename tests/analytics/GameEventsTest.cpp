/*
 * Replays a broad set of analytics calls from the game through Paired and checks that the
 * configuration built by AnalyticsWorld::Game() reports no error for them. RaiseEveryGameEvent
 * makes the calls on the world's engine; the first test then reads the resulting queue, cuts the
 * event names at their colons and gathers currencies, item types and store types into sets that
 * must equal fixed lists. It also compares the queue's length with the number of events held by
 * PublishedSink. The second test reads the configuration from the content directory and checks it
 * without raising events. A new currency, item type or store type among the calls has to be added
 * to the expected sets too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/published/Paired.h"
#include "analytics/published/PublishedSink.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::AnalyticsWorld;
using published::Paired;

namespace {

constexpr auto Sink = ResourceFlowType::Sink;
constexpr auto Source = ResourceFlowType::Source;

// Every analytics call the game makes, with the arguments the game passes, through the pairing
// helper as the game's components call it.
void RaiseEveryGameEvent(engine::Engine& e) {
    // Only feeds names and item ids such as "Level12" and "Win Level12", which the sets compared
    // by the test do not include.
    const int level = 12;
    const std::string n = std::to_string(level);
    const int coins = 142;
    // The level: start, out of moves, win with coins and a star, loss.
    Paired::Progression(e, ProgressionStatus::Start, "Level" + n, 0);
    Paired::Resource(e, Sink, "Coin", 900, coins, "ConvertCoinToMove", "Convert Coin To Move For Level" + n);
    // Both gains of one win travel in a single call, each Change with its own currency, amount and
    // total.
    Paired::Resources(e, {Paired::Change(Source, "Coin", 42, coins, "Win", "Win Level" + n),
                          Paired::Change(Source, "Star", 1, 3, "Win", "Win Level" + n)});
    Paired::Progression(e, ProgressionStatus::Complete, "Level" + n, 0);
    Paired::Progression(e, ProgressionStatus::Fail, "Level" + n, 0);
    // Pre-game boosters at the level's start and in-game boosters used.
    for (int i = 1; i <= 3; ++i)
        Paired::Resource(e, Sink, "PreGameBooster" + std::to_string(i), 1, 0, "UsePreGameBooster", "Unknow",
                         "PreGameBooster");
    // k gives InGameBoosterCount1 to InGameBoosterCount5, the five numbered names in the expected
    // currency set; the last argument is the same name without its number.
    for (int k = 1; k <= 5; ++k)
        Paired::Resource(e, Sink, "InGameBoosterCount" + std::to_string(k), 1, 2, "UseInGameBoosterCount", "Unknow",
                         "InGameBoosterCount");
    // The booster shop.
    Paired::Resource(e, Sink, "Coin", 300, 10, "BuyBooster", "Buy 3 Booster2");
    Paired::Resource(e, Source, "InGameBoosterCount2", 3, 3, "BuyBooster", "Buy 3 Booster2", "InGameBoosterCount");
    // Lives.
    Paired::Resource(e, Source, "Live", 5, 5, "StartGame", "First Live");
    Paired::Resource(e, Source, "Live", 2, 4, "UpdateTimer", "MainPage");
    Paired::Resource(e, Sink, "Live", 1, 3, "gamePlay", "Lose Level");
    Paired::Resource(e, Source, "Live", 1, 4, "Award", "MainPage");
    Paired::Resource(e, Source, "Live", 5, 5, "ConvertCoinsToLives", "MainPage");
    Paired::Resource(e, Sink, "Coin", 900, 0, "ConvertCoinsToLives", "MainPage");
    // A coin pack with every kind of grant, then the sale.
    Paired::Resource(e, Source, "Coin", 500, 500, "Shop", "pack_big");
    Paired::Resource(e, Source, "PaperMoney", 5, 5, "Shop", "pack_big");
    Paired::Resource(e, Source, "PreGameBooster1", 1, 1, "Shop", "pack_big", "PreGameBooster");
    Paired::Resource(e, Source, "InGameBoosterCount3", 2, 2, "Shop", "pack_big", "InGameBoosterCount");
    // The amount comes to 490000. "Myket" is the one store type the test expects to find.
    Paired::Business(e, Currency::IRR, 49000 * 10, "Shop", "pack_big", "Myket", "USD");
    // A task, an object variant, a cutscene.
    Paired::Design(e, "MainPage:Tasks:Task3", 0);
    Paired::Resource(e, Sink, "Star", 1, 2, "Task", "Complet Task3");
    Paired::Resource(e, Sink, "PaperMoney", 2, 3, "BuyObject", "Buy Object");
    Paired::Design(e, "MainPage:Cutscenes:Cutscene0:Open", 0);
    Paired::Design(e, "MainPage:Cutscenes:Cutscene0:Close", 0);
    // Paper money from the settings and a level left through the settings panel.
    Paired::Resource(e, Source, "PaperMoney", 10, 13, "AddPaperMoney", "Unknown");
    Paired::Resource(e, Sink, "Live", 1, 4, "Lose", "Lose In Level");
}

// Cuts s at each colon and keeps empty pieces: "resource:Sink:Coin:900" gives four parts, and an
// empty string gives one empty part, so parts[0] can be read for whatever name comes in.
std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // The condition stores the colon's position and the step moves just past it; the text behind
    // the last colon is added after the loop.
    for (std::size_t at; (at = s.find(':', from)) != std::string::npos; from = at + 1) parts.push_back(s.substr(from, at - from));
    parts.push_back(s.substr(from));
    return parts;
}

}  // namespace

TEST(GameEvents, TheShippedConfigurationRegistersEverythingTheGamePasses) {
    AnalyticsWorld w = AnalyticsWorld::Game();
    EXPECT_TRUE(w.Errors().empty());
    RaiseEveryGameEvent(w.engine());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(w.Errors().empty()) << w.Errors().front();

    std::set<std::string> currencies, itemTypes, storeTypes;
    for (const auto& ev : w.queue()) {
        auto parts = Split(ev.event_name);
        if (parts[0] == "resource") {
            // The currency is the third piece of the name, after the event kind and the flow
            // direction.
            currencies.insert(parts[2]);
            itemTypes.insert(*ev.parameters.Find("itemType")->As<std::string>());
        } else if (parts[0] == "business") {
            storeTypes.insert(*ev.parameters.Find("storeType")->As<std::string>());
        }
    }
    // Equality works both ways: a currency that is no longer raised fails the test just as an
    // unexpected one does.
    EXPECT_EQ(currencies, (std::set<std::string>{"Live", "Coin", "PaperMoney", "Star", "PreGameBooster1",
                                                 "PreGameBooster2", "PreGameBooster3", "InGameBoosterCount1",
                                                 "InGameBoosterCount2", "InGameBoosterCount3", "InGameBoosterCount4",
                                                 "InGameBoosterCount5"}));
    EXPECT_EQ(itemTypes, (std::set<std::string>{"UpdateTimer", "StartGame", "gamePlay", "Award", "ConvertCoinsToLives",
                                                "AddPaperMoney", "BuyBooster", "Win", "ConvertCoinToMove",
                                                "UseInGameBoosterCount", "UsePreGameBooster", "Lose", "Task",
                                                "BuyObject", "Shop"}));
    EXPECT_EQ(storeTypes, std::set<std::string>{"Myket"});
    // A Paired call that reached only one of the two places would make these counts differ.
    EXPECT_EQ(w.queue().size(), published::PublishedSink::Of(w.engine()).events().size());
}

TEST(GameEvents, TheShippedConfigurationReadsCleanly) {
    const analytics_test::PlacedTemplate placed = analytics_test::PlaceTemplate(QANDAN_SOURCE_CONTENT_DIR);
    // Stops the test here when there is no manager, because the checks below dereference it.
    ASSERT_NE(placed.manager, nullptr);
    EXPECT_TRUE(placed.errors.empty()) << testing::PrintToString(placed.errors);
    // Stricter than a check for errors: reading the configuration may not leave a log line of
    // whatever kind.
    EXPECT_TRUE(placed.engine->log.Recent().empty());
    EXPECT_EQ(placed.manager->batchSize, 10);
    EXPECT_FALSE(placed.manager->apiKey.has_value());  // the key is not shipped in content
}
