/*
 * Checks the published side of analytics alone and paired with the maker's events. The first tests
 * call PublishedSdk directly and compare the events held by the engine's PublishedSink with the
 * JSON lines in its file. Another checks how From converts the maker's enums. The last tests go
 * through Paired, which queues the maker's event and then raises the published one, with
 * OrderProbe recording the queue size at each arrival.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/published/Paired.h"
#include "analytics/published/PublishedSdk.h"
#include "analytics/published/PublishedSink.h"
#include "engine/Files.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

using namespace published;
using analytics_test::AnalyticsWorld;
namespace oga = OrvoGameAnalytics;

namespace {

// A line that is not JSON throws and so fails the test. A file that cannot be opened gives an
// empty list, which the caller's size check catches.
std::vector<nlohmann::json> FileLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

}  // namespace

TEST(PublishedSdk, RecordsEachCallWithItsArgumentsAndAppendsItAsAJsonLine) {
    struct Case {
        std::function<void(engine::Engine&)> call;
        nlohmann::json line;  // without the timestamp
    };
    // Arguments an overload does not take are left out of the line, not written as null or zero. A
    // score of 0 that is passed explicitly is written, as the A, B, C case shows. Enums are stored
    // as their published numbers, so a renumbering changes the file format and fails here.
    const std::vector<Case> cases = {
        {[](engine::Engine& e) { PublishedSdk::Business(e, "USD", 490000, "Shop", "pack_big", "Myket"); },
         {{"kind", "business"}, {"currency", "USD"}, {"amount", 490000}, {"itemType", "Shop"}, {"itemId", "pack_big"},
          {"cartType", "Myket"}}},
        {[](engine::Engine& e) { PublishedSdk::Resource(e, FlowType::Sink, "Coin", 900, "BuyBooster", "خرید \"۳\""); },
         {{"kind", "resource"}, {"flowType", 2}, {"currency", "Coin"}, {"amount", 900.0}, {"itemType", "BuyBooster"},
          {"itemId", "خرید \"۳\""}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Start, "Level12"); },
         {{"kind", "progression"}, {"progressionStatus", 1}, {"progression01", "Level12"}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Fail, "Level12", 40); },
         {{"kind", "progression"}, {"progressionStatus", 3}, {"progression01", "Level12"}, {"score", 40}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Complete, "W", "L"); },
         {{"kind", "progression"}, {"progressionStatus", 2}, {"progression01", "W"}, {"progression02", "L"}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Complete, "W", "L", 5); },
         {{"kind", "progression"}, {"progressionStatus", 2}, {"progression01", "W"}, {"progression02", "L"},
          {"score", 5}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Start, "A", "B", "C"); },
         {{"kind", "progression"}, {"progressionStatus", 1}, {"progression01", "A"}, {"progression02", "B"},
          {"progression03", "C"}}},
        {[](engine::Engine& e) { PublishedSdk::Progression(e, ProgressionStatus::Start, "A", "B", "C", 0); },
         {{"kind", "progression"}, {"progressionStatus", 1}, {"progression01", "A"}, {"progression02", "B"},
          {"progression03", "C"}, {"score", 0}}},
        {[](engine::Engine& e) { PublishedSdk::Design(e, "MainPage:Tasks:Task3"); },
         {{"kind", "design"}, {"eventId", "MainPage:Tasks:Task3"}}},
        {[](engine::Engine& e) { PublishedSdk::Design(e, "d", 2.5f); },
         {{"kind", "design"}, {"eventId", "d"}, {"value", 2.5}}},
        {[](engine::Engine& e) { PublishedSdk::Error(e, ErrorSeverity::Critical, "crash\nline"); },
         {{"kind", "error"}, {"severity", 5}, {"message", "crash\nline"}}},
        {[](engine::Engine& e) { PublishedSdk::Ad(e, AdAction::Show, AdType::RewardedVideo, "adsdk", "after_level"); },
         {{"kind", "ad"}, {"adAction", 2}, {"adType", 2}, {"adSdkName", "adsdk"}, {"adPlacement", "after_level"}}},
    };
    testing_support::TempDir dir;
    engine::Engine::Settings s = testing_support::Quiet();
    s.dataDir = dir.path();
    engine::Engine e(s);
    // The clock is set before any call so that every line carries the same known timestamp.
    e.clock.Set(analytics_test::SampleMoment());
    for (const Case& c : cases) c.call(e);

    const auto& events = PublishedSink::Of(e).events();
    ASSERT_EQ(events.size(), cases.size());
    auto lines = FileLines(dir.path() / PublishedSink::kFileName);
    // The loop indexes lines and cases together, so a differing count must stop the test.
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[i]["timestamp"], "2025-03-01 08:15:42.031");
        // With the checked timestamp removed, the rest is compared as a whole object, so an
        // unexpected extra key fails too.
        lines[i].erase("timestamp");
        EXPECT_EQ(lines[i], cases[i].line) << i;
    }
    // The indexes follow the table above: 1 is the resource, 2 and 3 are the progressions without
    // and with a score, and 8 is the design event without a value.
    EXPECT_EQ(events[1].flowType, FlowType::Sink);
    EXPECT_EQ(events[1].amount, 900.0);
    EXPECT_EQ(events[3].score, 40);
    EXPECT_FALSE(events[2].score.has_value());
    EXPECT_FALSE(events[8].value.has_value());
}

TEST(PublishedSdk, WritesNoFileWithoutADataDirectoryAndCountsInitialisation) {
    // These settings are used without a data directory, so the events stay in memory.
    engine::Engine e(testing_support::Quiet());
    EXPECT_FALSE(PublishedSink::Of(e).initialized());
    PublishedSdk::Initialize(e);
    PublishedSdk::Design(e, "d");
    EXPECT_TRUE(PublishedSink::Of(e).initialized());
    EXPECT_EQ(PublishedSink::Of(e).events().size(), 1u);
    // Having nowhere to write is a normal setup and must not be logged as a failure.
    EXPECT_TRUE(e.log.Recent().empty());

    // The first engine is still alive and holds an event, so a sink shared between engines would
    // show up here.
    engine::Engine other(testing_support::Quiet());
    EXPECT_TRUE(PublishedSink::Of(other).events().empty());  // per engine
}

// The two sets of enums number their members differently, so a plain cast would be wrong. The
// value 3 is outside the maker's progression statuses and maps to Undefined, although 3 is Fail in
// the published numbering. Unknown flow types become Source, while the other enums tested with
// unknown values fall back to Undefined.
TEST(PublishedSdk, MapsTheMakersMembersOntoItsOwnNumbering) {
    EXPECT_EQ(From(oga::ResourceFlowType::Source), FlowType::Source);
    EXPECT_EQ(From(oga::ResourceFlowType::Sink), FlowType::Sink);
    EXPECT_EQ(From(static_cast<oga::ResourceFlowType>(7)), FlowType::Source);
    EXPECT_EQ(From(oga::ProgressionStatus::Start), ProgressionStatus::Start);
    EXPECT_EQ(From(oga::ProgressionStatus::Fail), ProgressionStatus::Fail);
    EXPECT_EQ(From(static_cast<oga::ProgressionStatus>(3)), ProgressionStatus::Undefined);
    EXPECT_EQ(From(oga::ErrorSeverity::Debug), ErrorSeverity::Debug);
    EXPECT_EQ(From(oga::ErrorSeverity::Critical), ErrorSeverity::Critical);
    EXPECT_EQ(From(static_cast<oga::ErrorSeverity>(-1)), ErrorSeverity::Undefined);
    EXPECT_EQ(From(oga::AdAction::Loaded), AdAction::Loaded);
    EXPECT_EQ(From(oga::AdType::Banner), AdType::Banner);
    EXPECT_EQ(From(static_cast<oga::AdType>(6)), AdType::Undefined);
}

// For each published event, how many maker's events were queued when it arrived.
struct OrderProbe {
    // The callback keeps this and a reference to the world, so the probe must stay at its address
    // and both must outlive the reports.
    explicit OrderProbe(AnalyticsWorld& w) {
        PublishedSink::Of(w.engine()).forward = [this, &w](const PublishedEvent&) {
            makerCountAtPublished.push_back(w.queue().size());
        };
    }
    std::vector<std::size_t> makerCountAtPublished;
};

TEST(PairedReports, RaiseTheMakersEventFirstWithTheSameArguments) {
    AnalyticsWorld w = AnalyticsWorld::Game();
    // The probe has to be in place before the first report. The first call queues one maker's
    // event, so its published event sees 1. The next call queues two before publishing two, so
    // both see 3. The remaining three calls add one each and see 4, 5 and 6.
    OrderProbe probe(w);
    using oga::ResourceFlowType;
    // The two sides get different currency names: the maker's event has PreGameBooster2 and the
    // published one PreGameBooster. The 1 is the amount and the 4 the total after it.
    Paired::Resource(w.engine(), ResourceFlowType::Sink, "PreGameBooster2", 1, 4, "UsePreGameBooster", "Unknow",
                     "PreGameBooster");
    Paired::Resources(w.engine(), {Paired::Change(ResourceFlowType::Source, "Coin", 42, 142, "Win", "Win Level12"),
                                   Paired::Change(ResourceFlowType::Source, "Star", 1, 3, "Win", "Win Level12")});
    // The maker's event says IRR and the published one USD, yet the amount is 490000 in both: the
    // code is swapped without converting anything.
    Paired::Business(w.engine(), oga::Currency::IRR, 490000, "Shop", "pack_big", "Myket", "USD");
    // Through Paired, a score of 0 means no score on the published side, unlike a 0 passed
    // straight to PublishedSdk. The design value of 0 below is treated the same way.
    Paired::Progression(w.engine(), oga::ProgressionStatus::Complete, "Level12", 0);
    Paired::Design(w.engine(), "MainPage:Tasks:Task3", 0);

    // Pairs alternate; the won level's two maker's events both come before its published ones.
    EXPECT_EQ(probe.makerCountAtPublished, (std::vector<std::size_t>{1, 3, 3, 4, 5, 6}));

    std::vector<std::string> maker;
    for (const auto& ev : w.queue()) maker.push_back(ev.event_name);
    // The amount and the flow are part of the maker's event name, so comparing names checks those
    // arguments as well.
    EXPECT_EQ(maker, (std::vector<std::string>{"resource:Sink:PreGameBooster2:1", "resource:Source:Coin:42",
                                               "resource:Source:Star:1", "business:IRR:490000:Shop",
                                               "progression:Complete:Level12", "design:MainPage:Tasks:Task3"}));
    EXPECT_EQ(*w.queue()[0].parameters.Find("totalAmount"), oga::OGA_Value(4.0f));

    const auto& pub = PublishedSink::Of(w.engine()).events();
    // Six published events match the six counts above, and the indexes below follow the order of
    // the calls, with 1 and 2 coming from the single Resources call.
    ASSERT_EQ(pub.size(), 6u);
    EXPECT_EQ(pub[0].currency, "PreGameBooster");
    EXPECT_EQ(pub[0].flowType, FlowType::Sink);
    EXPECT_EQ(pub[0].itemId, "Unknow");
    EXPECT_EQ(pub[1].currency, "Coin");
    EXPECT_EQ(pub[1].amount, 42.0);
    EXPECT_EQ(pub[2].currency, "Star");
    EXPECT_EQ(pub[3].currency, "USD");
    EXPECT_EQ(pub[3].amount, 490000.0);
    EXPECT_EQ(pub[3].cartType, "Myket");
    EXPECT_EQ(pub[4].progressionStatus, ProgressionStatus::Complete);
    EXPECT_FALSE(pub[4].score.has_value());
    EXPECT_EQ(pub[5].eventId, "MainPage:Tasks:Task3");
    EXPECT_FALSE(pub[5].value.has_value());
}

TEST(PairedReports, ThePublishedEventIsRaisedEvenWhenTheMakersIsRejected) {
    // Without registration the maker's side refuses the report: it logs one error and queues
    // nothing. The published event must not depend on that outcome, so it is still recorded.
    AnalyticsWorld w;  // nothing registered
    Paired::Resource(w.engine(), oga::ResourceFlowType::Sink, "Coin", 1, 0, "Lose", "Lose In Level");
    EXPECT_TRUE(w.queue().empty());
    EXPECT_EQ(w.Errors().size(), 1u);
    EXPECT_EQ(PublishedSink::Of(w.engine()).events().size(), 1u);
}
