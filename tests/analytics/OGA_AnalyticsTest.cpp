/*
 * Checks how OGA_Analytics calls become queued events, and which log lines appear when a call is
 * refused. The larger tests run tables of small lambdas: each entry gets a new AnalyticsWorld or
 * bare engine, makes its call, and has the queue and log compared with exact expected text, so no
 * entry can influence the next. Ids, session and once-only flags are held per engine and reached
 * through StaticsOf, which lets a test set them before a call or read them afterwards. The
 * remaining tests cover event ids, timestamps, manual sessions, debug lines and throwing getters,
 * and the last one calls OGA_EventFactory directly, where bad names throw instead of being logged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Logger.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::AnalyticsWorld;

namespace {

using Call = std::function<void(engine::Engine&)>;

// Returns a callback that replaces the manager's three lists. The lambda captures the vectors by
// value, so it stays valid after this function's parameters are gone, and it assigns copies, so
// running it again gives the same lists.
AnalyticsWorld::Configure Registered(std::vector<std::string> currencies, std::vector<std::string> types,
                                     std::vector<std::string> stores) {
    return [=](OGA_SDK_Manager& m) {
        m.ResourceCurrency = currencies;
        m.ResourceType = types;
        m.StoreType = stores;
    };
}

// Kept short so that plausible values such as "Gem", "Loot" and "Bazaar" are unregistered and can
// be used to provoke refusals.
AnalyticsWorld::Configure SmallLists() { return Registered({"Coin", "Star"}, {"BuyBooster", "Win"}, {"Myket"}); }

// Amounts and values that are not finite; the argument tests expect them to be refused with "has
// invalid value", infinity with either sign.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
// The form of an event id: no dashes, unlike the session ids checked by IsGuid36.
bool IsHex32(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), IsLowerHex);
}
// 8-4-4-4-12 lower-case hex digits of a version 4, RFC 4122 variant GUID.
bool IsGuid36(const std::string& s) {
    // Has to come first, since the checks of s[14] and s[19] below index without looking at the
    // length.
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The groups of 8, 4, 4 and 4 digits put the dashes at 8, 13, 18 and 23; each other
        // position must hold a hex digit.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !IsLowerHex(s[i])) return false;
    }
    // Position 14 opens the third group and holds the version digit. Position 19 opens the fourth,
    // where the variant's two fixed top bits leave only 8, 9, a or b.
    return s[14] == '4' && std::string_view("89ab").find(s[19]) != std::string_view::npos;
}

// Members of a type the game could log as an object.
struct LevelResult {
    int level = 12;
    std::string name = "Level12";
    float seconds = 1.5f;
    // Doubles the field on purpose of comparison: the getter gives 3.0 where the field holds 1.5,
    // so a test can tell which of the two ended up under the name "seconds".
    float Seconds() const { return seconds * 2; }
    bool Won() const { return true; }
};

// Its getter throws whenever it is read, to show what a failure while collecting parameters does
// to the event.
struct Exploding {
    int Boom() const { throw std::runtime_error("getter failed"); }
};

}  // namespace

// Names the members that Log reads from a LevelResult. The specialization stands outside the
// unnamed namespace, because it must be declared in a scope that encloses the template's own
// namespace, and before the tests, because it must be seen before a use that would instantiate the
// template.
template <>
struct OrvoGameAnalytics::OGA_PublicMembers<LevelResult> {
    // Getters and data members are kept in separate tuples, as they are read in that order.
    // "seconds" appears in both, which sets up the name clash that the first test checks.
    static constexpr auto properties =
        std::tuple{OGA_Member{"Won", &LevelResult::Won}, OGA_Member{"seconds", &LevelResult::Seconds}};
    static constexpr auto fields = std::tuple{OGA_Member{"level", &LevelResult::level},
                                              OGA_Member{"name", &LevelResult::name},
                                              OGA_Member{"seconds", &LevelResult::seconds}};
};

template <>
struct OrvoGameAnalytics::OGA_PublicMembers<Exploding> {
    // Declares no fields tuple, so Log has to accept a type that lists properties alone.
    static constexpr auto properties = std::tuple{OGA_Member{"Boom", &Exploding::Boom}};
};

// Each row pairs one call with the exact name and the ordered parameters of the event it must
// queue.
TEST(AnalyticsEvents, TypedEventsComposeTheirNamesAndParameters) {
    struct Case {
        Call call;
        std::string name;
        OGA_Parameters parameters;
    };
    // Some rows fix formatting rules. A currency value of 9 is written as the digit 9, an amount
    // of 2.5 keeps its fraction, and 1e10 is written out as 10000000000 without an exponent. Where
    // "b" is given twice, as 1 and then 2, it keeps its first place and takes the later value.
    // Negative amounts, totals and scores pass unchanged, as does a line break inside an error
    // message.
    const std::vector<Case> cases = {
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 50000, "Shop", "coins_1", "Myket"); },
         "business:IRR:50000:Shop",
         {{"itemId", "coins_1"}, {"storeType", "Myket"}}},
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, static_cast<Currency>(9), -1, "Shop", "x", "Myket"); },
         "business:9:-1:Shop",
         {{"itemId", "x"}, {"storeType", "Myket"}}},
        {[](engine::Engine& e) {
             OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 900, 1200, "BuyBooster", "Buy 3 Booster2");
         },
         "resource:Sink:Coin:900",
         {{"totalAmount", 1200.0f}, {"itemType", "BuyBooster"}, {"itemId", "Buy 3 Booster2"}}},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Source, "Star", 2.5f, -3, "Win", "w"); },
         "resource:Source:Star:2.5",
         {{"totalAmount", -3.0f}, {"itemType", "Win"}, {"itemId", "w"}}},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Source, "Coin", 1e10f, 0, "Win", "w"); },
         "resource:Source:Coin:10000000000",
         {{"totalAmount", 0.0f}, {"itemType", "Win"}, {"itemId", "w"}}},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "Level12", 0); },
         "progression:Start:Level12",
         {{"score", 0}}},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Complete, "World1", "Level12", 7); },
         "progression:Complete:World1:Level12",
         {{"score", 7}}},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Fail, "A", "B", "C", -2); },
         "progression:Fail:A:B:C",
         {{"score", -2}}},
        {[](engine::Engine& e) { OGA_Analytics::ErrorEvent(e, ErrorSeverity::Warning, "batch failed \n at Send", 500); },
         "error:Warning",
         {{"message", "batch failed \n at Send"}, {"count", 500}}},
        {[](engine::Engine& e) { OGA_Analytics::DesignEvent(e, "MainPage:Tasks:Task3", 0); },
         "design:MainPage:Tasks:Task3",
         {{"value", 0.0f}}},
        {[](engine::Engine& e) { OGA_Analytics::AdEvent(e, AdAction::Show, AdType::RewardedVideo, "adsdk", "after_level"); },
         "ad:Show:RewardedVideo:after_level",
         {{"adSdkName", "adsdk"}}},
        {[](engine::Engine& e) { OGA_Analytics::HealthEvent(e, 60, 12.5f, -1, "Unknown", 60); },
         "health",
         {{"average_fps", 60.0f},
          {"min_fps", 12.5f},
          {"battery_level_percent", -1},
          {"battery_status", "Unknown"},
          {"interval_seconds", 60}}},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "custom"); }, "custom", {}},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "custom", {{"b", 1}, {"a", "x"}, {"b", 2}}); },
         "custom",
         {{"b", 2}, {"a", "x"}}},
        {[](engine::Engine& e) {
             // p ends with the lambda, while the queue is read after it returns, so the check
             // holds only if the event does not refer back to p.
             OGA_Parameters p{{"k", true}};
             OGA_Analytics::Log(e, "by pointer", &p);
         },
         "by pointer",
         {{"k", true}}},
        // Properties first, then fields; a field of a property's name replaces its value in place.
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "level_result", LevelResult{}); },
         "level_result",
         {{"Won", true}, {"seconds", 1.5f}, {"level", 12}, {"name", "Level12"}}},
    };
    for (const Case& c : cases) {
        // SmallLists registers the currencies, item types and store type the rows use; without
        // them the business and resource rows would be refused.
        AnalyticsWorld w(SmallLists());
        // A reference, so the assignments change the engine's own ids. They must be made before
        // the call, as the event takes its player and session from them.
        auto& ids = OGA_EventFactory::StaticsOf(w.engine());
        ids.PlayerId = "player-1";
        ids.CurrentSessionId = "session-1";
        c.call(w.engine());
        // Asserted rather than expected, so that an empty queue ends the test before front() is
        // called on it.
        ASSERT_EQ(w.queue().size(), 1u) << c.name;
        const OGA_EventModel& ev = w.queue().front();
        EXPECT_EQ(ev.event_name, c.name);
        EXPECT_EQ(ev.parameters, c.parameters) << c.name;
        // Compares the stored types as well, so that an integer score of 0 and a float value of
        // 0.0f are told apart position by position.
        for (std::size_t i = 0; i < c.parameters.size(); ++i)
            EXPECT_EQ(ev.parameters[i].second.type(), c.parameters[i].second.type()) << c.name << " " << i;
        EXPECT_EQ(ev.player_id, "player-1");
        EXPECT_EQ(ev.session_id, "session-1");
        // No row touches the clock, so this is the moment at which AnalyticsWorld starts it.
        EXPECT_EQ(ev.timestamp, "2025-03-01 08:15:42.031");
        EXPECT_TRUE(IsHex32(ev.event_id)) << ev.event_id;
        EXPECT_TRUE(w.Errors().empty()) << c.name << ": " << w.Errors().front();
    }
}

// A refused call must leave the queue empty and write one error line, whatever else is wrong with
// its arguments.
TEST(AnalyticsEvents, EachInvalidArgumentIsReportedInOrderAndDropsTheEvent) {
    struct Case {
        Call call;
        std::string error;
    };
    // Several rows break more than one rule to fix the order of the checks. A business event with
    // three empty strings reports only itemType; a resource event with an empty currency and a NaN
    // amount reports the currency; one with a NaN amount, an infinite total and empty strings
    // reports the amount. Null and empty have different texts, "cannot be null." and "cannot be
    // null or empty.". The texts are compared letter by letter, including the spelling
    // "totoalAmount", so changing a message in the library means changing it here.
    const std::vector<Case> cases = {
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 1, nullptr, "id", "Myket"); },
         "itemType cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 1, "", "", ""); },
         "itemType cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 1, "Shop", "", "Myket"); },
         "itemId cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 1, "Shop", "id", nullptr); },
         "storeType cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "", kNaN, 1, "Win", "w"); },
         "resourceCurrency cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", kNaN, kInf, "", ""); },
         "amount has invalid value."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, kInf, "Win", "w"); },
         "totoalAmount has invalid value."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, -kInf, "Win", "w"); },
         "totoalAmount has invalid value."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, 1, nullptr, "w"); },
         "itemType cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, 1, "Win", ""); },
         "itemId cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "", 0); },
         "progression01 cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "A", nullptr, 0); },
         "progression02 cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "A", "", "C", 0); },
         "progression02 cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "A", "B", "", 0); },
         "progression03 cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::ErrorEvent(e, ErrorSeverity::Error, "", 1); },
         "message cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::DesignEvent(e, "", kNaN); }, "eventId cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::DesignEvent(e, "d", kNaN); }, "value has invalid value."},
        {[](engine::Engine& e) { OGA_Analytics::AdEvent(e, AdAction::Show, AdType::Banner, "", "p"); },
         "adSdkName cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::AdEvent(e, AdAction::Show, AdType::Banner, "s", nullptr); },
         "adPlacement cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, ""); }, "eventName cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, nullptr, OGA_Parameters{}); }, "eventName cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "name", nullptr); }, "parameters cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "name", static_cast<const OGA_Parameters*>(nullptr)); },
         "parameters cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "name", static_cast<const LevelResult*>(nullptr)); },
         "parameters cannot be null."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "session_end", "", "s"); }, "timestamp cannot be null or empty."},
        {[](engine::Engine& e) { OGA_Analytics::Log(e, "session_end", "t", nullptr); }, "sessionId cannot be null."},
    };
    for (const Case& c : cases) {
        // The names in the rows are registered, so a refusal comes from the argument checks and
        // not from the lists.
        AnalyticsWorld w(SmallLists());
        c.call(w.engine());
        EXPECT_TRUE(w.queue().empty()) << c.error;
        // Comparing the whole list also proves that checking stopped at the first bad argument,
        // since a second error line would fail it.
        EXPECT_EQ(w.Errors(), std::vector<std::string>{"[OGA] " + c.error});
    }
}

// Here the arguments are well formed and only their presence in the manager's lists decides.
TEST(AnalyticsEvents, ValuesAreCheckedAgainstTheRegisteredLists) {
    struct Case {
        Call call;
        std::string error;  // "" when the event passes
    };
    // Matching is by exact case: "Myket" is registered, yet "myket" is refused. The last row uses
    // a registered currency and item type, to show that the same call passes once both are known.
    const std::vector<Case> cases = {
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::USD, 1, "Shop", "id", "Bazaar"); },
         "Store type 'Bazaar' is not registered. Please add it to OGA SDK Manager --> Store Type list."},
        {[](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::USD, 1, "Shop", "id", "myket"); },
         "Store type 'myket' is not registered. Please add it to OGA SDK Manager --> Store Type list."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Gem", 1, 1, "Win", "w"); },
         "Resource currency 'Gem' is not registered. Please add it to OGA SDK Manager --> Resource Currency list."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, 1, "Loot", "w"); },
         "Resource Categories 'Loot' is not registered. Please add it to OGA SDK Manager --> Resource Item "
         "Categories list."},
        // Both unregistered: only the currency is reported.
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Gem", 1, 1, "Loot", "w"); },
         "Resource currency 'Gem' is not registered. Please add it to OGA SDK Manager --> Resource Currency list."},
        {[](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Star", 1, 1, "Win", "w"); },
         ""},
    };
    for (const Case& c : cases) {
        AnalyticsWorld w(SmallLists());
        c.call(w.engine());
        // An empty error text marks a row that must be queued without complaint.
        if (c.error.empty()) {
            EXPECT_EQ(w.queue().size(), 1u);
            EXPECT_TRUE(w.Errors().empty());
        } else {
            EXPECT_TRUE(w.queue().empty()) << c.error;
            EXPECT_EQ(w.Errors(), std::vector<std::string>{"[OGA] " + c.error});
        }
    }
}

// Uses a bare engine in place of AnalyticsWorld, so no manager exists when the calls are made.
TEST(AnalyticsEvents, WithoutAManagerEveryCallIsRejectedWithTheOneFixedLine) {
    // Log with an empty name and null parameters is in the list because it would break argument
    // rules too. Only the missing-instance line may appear, which shows that the manager is looked
    // for before the arguments are checked. The SafeSend row builds its event first, so the
    // factory has to work without a manager.
    const std::vector<Call> calls = {
        [](engine::Engine& e) { OGA_Analytics::BusinessEvent(e, Currency::IRR, 1, "Shop", "id", "Myket"); },
        [](engine::Engine& e) { OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 1, 1, "Win", "w"); },
        [](engine::Engine& e) { OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Start, "L", 0); },
        [](engine::Engine& e) { OGA_Analytics::ErrorEvent(e, ErrorSeverity::Error, "m", 1); },
        [](engine::Engine& e) { OGA_Analytics::DesignEvent(e, "d", 0); },
        [](engine::Engine& e) { OGA_Analytics::AdEvent(e, AdAction::Show, AdType::Banner, "s", "p"); },
        [](engine::Engine& e) { OGA_Analytics::HealthEvent(e, 60, 60, 50, "Full", 60); },
        [](engine::Engine& e) { OGA_Analytics::Log(e, "x"); },
        [](engine::Engine& e) { OGA_Analytics::Log(e, "", nullptr); },
        [](engine::Engine& e) { OGA_Analytics::StartSession(e); },
        [](engine::Engine& e) { OGA_Analytics::EndSession(e); },
        [](engine::Engine& e) { OGA_Analytics::SafeSend(e, OGA_EventFactory::Create(e, "late")); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // A new engine for each call, because SafeSend reports a missing manager only once per
        // engine and the expected line must not depend on earlier calls.
        engine::Engine e(testing_support::Quiet());
        calls[i](e);
        std::vector<std::string> lines;
        // The kind is put in front of the text, so the comparison covers severity as well as
        // wording, and lines of other kinds would show up too.
        for (const auto& l : e.log.Recent()) lines.push_back(std::string(engine::Log::KindName(l.kind)) + " " + l.message);
        EXPECT_EQ(lines, std::vector<std::string>{"error " + std::string(OGA_Logger::kMissingInstanceLine)}) << i;
    }
}

// The flag that silences the repeats is held in the engine's statics, so another engine reports
// again.
TEST(AnalyticsEvents, SafeSendReportsAGoneManagerOncePerRun) {
    engine::Engine e(testing_support::Quiet());
    OGA_Analytics::SafeSend(e, OGA_EventFactory::Create(e, "a"));
    OGA_Analytics::SafeSend(e, OGA_EventFactory::Create(e, "b"));
    // An empty optional is accepted as well and adds no second line.
    OGA_Analytics::SafeSend(e, std::nullopt);
    EXPECT_EQ(e.log.Count("Orvo Game Analytics is null"), 1);
    EXPECT_TRUE(OGA_Analytics::StaticsOf(e).hasLoggedNullInstanceError);
}

TEST(AnalyticsEvents, EventsGetFreshRandomIdsAndTheClocksTimeInMilliseconds) {
    AnalyticsWorld w(SmallLists());
    // Rounding would give .032, so the expected .031 shows that the microseconds are cut off.
    w.engine().clock.Set(analytics_test::SampleMoment() + std::chrono::microseconds(999));  // .031999 -> .031
    OGA_Analytics::DesignEvent(w.engine(), "same", 1);
    OGA_Analytics::DesignEvent(w.engine(), "same", 1);
    // The 7 milliseconds must come out as ".007", padded to three digits. The clock also moves
    // backwards here, and the event still takes its place at the end of the queue.
    w.engine().clock.Set(std::chrono::sys_days{std::chrono::year{1999} / 12 / 31} + std::chrono::hours(23) +
                         std::chrono::minutes(59) + std::chrono::seconds(59) + std::chrono::milliseconds(7));
    OGA_Analytics::DesignEvent(w.engine(), "same", 1);
    ASSERT_EQ(w.queue().size(), 3u);
    // Two calls with the same name, value and clock time still get different ids, so the id is not
    // derived from the event's content.
    EXPECT_NE(w.queue()[0].event_id, w.queue()[1].event_id);
    EXPECT_EQ(w.queue()[0].timestamp, "2025-03-01 08:15:42.031");
    EXPECT_EQ(w.queue()[2].timestamp, "1999-12-31 23:59:59.007");

    // Ids come from the system, not from the game's seed: two engines seeded alike differ.
    AnalyticsWorld other(SmallLists());
    OGA_Analytics::DesignEvent(other.engine(), "same", 1);
    std::set<std::string> ids{other.queue()[0].event_id};
    for (const auto& ev : w.queue()) ids.insert(ev.event_id);
    // Three ids from the first world and one from the other. A repeated id would collapse in the
    // set and give a smaller count.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(AnalyticsEvents, OnlyGameEventsGetTheAddDebugLine) {
    // With automatic handling on, the StartSession and EndSession calls below would only log
    // warnings and queue nothing.
    AnalyticsWorld w([](OGA_SDK_Manager& m) { m.AutoSessionHandling = false; });
    OGA_Analytics::DesignEvent(w.engine(), "MainPage:Tasks:Task3", 0);
    OGA_Analytics::StartSession(w.engine());
    OGA_Analytics::EndSession(w.engine());
    OGA_Analytics::Log(w.engine(), "session_end", "2025-03-01 08:00:00.000", "old-session");
    ASSERT_EQ(w.queue().size(), 4u);
    // Four events were queued but one line was written. The session events are left out, and so is
    // the "session_end" sent through Log with its own time and session.
    EXPECT_EQ(w.engine().log.Count("Add : "), 1);
    EXPECT_EQ(w.engine().log.Count("[OGA] Add : design:MainPage:Tasks:Task3"), 1);

    // Below Debug the line is not written at all.
    w.manager().logMode = LogMode::Warning;
    // Drops the earlier lines, which would otherwise make the check for an empty log fail.
    w.engine().log.ClearRecent();
    OGA_Analytics::DesignEvent(w.engine(), "quiet", 0);
    EXPECT_TRUE(w.engine().log.Recent().empty());
}

TEST(AnalyticsEvents, ManualSessionsOnlyWithAutomaticHandlingOff) {
    // No configuration is passed, and the warnings expected below show that automatic session
    // handling is then on.
    AnalyticsWorld automatic;
    OGA_Analytics::StartSession(automatic.engine());
    OGA_Analytics::EndSession(automatic.engine());
    EXPECT_TRUE(automatic.queue().empty());
    EXPECT_EQ(automatic.Lines(engine::Log::Kind::Warning),
              (std::vector<std::string>{
                  "[OGA] You are trying to manually start a session, but 'Auto Session Handling' is enabled in the "
                  "Orvo Game Analytics Inspector. Disable it to control sessions manually.",
                  "[OGA] You are trying to manually end a session, but 'Auto Session Handling' is enabled in the Orvo "
                  "Game Analytics Inspector. Disable it to control sessions manually."}));

    AnalyticsWorld manual([](OGA_SDK_Manager& m) { m.AutoSessionHandling = false; });
    engine::Engine& e = manual.engine();
    OGA_Analytics::StartSession(e);
    OGA_Analytics::StartSession(e);  // already open: nothing
    // A copy, not a reference, because the StartSession at the end of the test replaces the stored
    // id and the two are compared.
    const std::string session = OGA_EventFactory::StaticsOf(e).CurrentSessionId;
    EXPECT_TRUE(IsGuid36(session)) << session;
    OGA_Analytics::DesignEvent(e, "inside", 0);
    OGA_Analytics::EndSession(e);
    OGA_Analytics::EndSession(e);
    OGA_Analytics::DesignEvent(e, "after", 0);  // between sessions: the last session's id
    std::vector<std::string> names;
    for (const auto& ev : manual.queue()) {
        names.push_back(ev.event_name);
        // Ending a session does not clear its id, so "after" still belongs to the session that has
        // just closed.
        EXPECT_EQ(ev.session_id, session) << ev.event_name;
    }
    // The second StartSession and the second EndSession leave no trace: one start and one end are
    // queued, with the design events in call order.
    EXPECT_EQ(names, (std::vector<std::string>{"session_start", "design:inside", "session_end", "design:after"}));
    EXPECT_EQ(e.log.Count("[OGA] Session Started: " + session), 1);
    EXPECT_EQ(e.log.Count("[OGA] Session Ended: " + session), 1);

    OGA_Analytics::StartSession(e);
    // Each opened session gets a new id, even when it follows a closed one on the same engine.
    EXPECT_NE(OGA_EventFactory::StaticsOf(e).CurrentSessionId, session);
}

// For reporting something that happened earlier, such as the end of a stored session, with values
// supplied by the caller.
TEST(AnalyticsEvents, ABackDatedEventKeepsItsStoredTimeAndSession) {
    AnalyticsWorld w;
    // Set to something different from the id passed below, so the check can tell the stored
    // session from the current one.
    OGA_EventFactory::StaticsOf(w.engine()).CurrentSessionId = "current";
    OGA_Analytics::Log(w.engine(), "session_end", "2024-12-31 23:00:00.000", "stored-session");
    ASSERT_EQ(w.queue().size(), 1u);
    EXPECT_EQ(w.queue()[0].timestamp, "2024-12-31 23:00:00.000");
    EXPECT_EQ(w.queue()[0].session_id, "stored-session");
    EXPECT_TRUE(w.queue()[0].parameters.empty());
}

TEST(AnalyticsEvents, AThrowingGetterDropsTheEventWithoutReachingTheGame) {
    AnalyticsWorld w;
    // The exception from Boom is caught inside Log; otherwise it would travel up into the caller's
    // frame.
    EXPECT_NO_THROW(OGA_Analytics::Log(w.engine(), "boom", Exploding{}));
    EXPECT_TRUE(w.queue().empty());
    // Fixes only that the failure leaves one error line, not how it is worded.
    EXPECT_EQ(w.Errors().size(), 1u);
}

// The factory is called directly here, so a bad name arrives as an exception that the caller has
// to handle.
TEST(AnalyticsFactory, RejectsAMissingNameAndEnsuresIds) {
    engine::Engine e(testing_support::Quiet());
    // Null and empty share one message here, whereas the OGA_Analytics calls word the two cases
    // differently.
    for (OGA_StringArg name : {OGA_StringArg(nullptr), OGA_StringArg("")}) {
        try {
            OGA_EventFactory::Create(e, name);
            // Reached only when Create returns normally, which would otherwise pass unnoticed
            // because the checks sit in the handler.
            ADD_FAILURE() << "no error";
        } catch (const OGA_EventFactory::ArgumentError& err) {
            EXPECT_STREQ(err.what(), "Event name cannot be null or empty.");
            EXPECT_EQ(err.paramName(), "name");
        }
    }
    EXPECT_THROW(OGA_EventFactory::CreateFull(e, "", "t", "s"), OGA_EventFactory::ArgumentError);

    // CreateFull checks the name only. A null timestamp becomes an absent value and a null session
    // an empty string, while OGA_Analytics::Log refuses a null session or an empty timestamp.
    OGA_EventModel full = OGA_EventFactory::CreateFull(e, "x", nullptr, nullptr);
    EXPECT_FALSE(full.timestamp.has_value());
    EXPECT_EQ(full.session_id, "");

    // An id that is already there is kept as it is, even though "kept" does not have the 32-digit
    // form; only an empty one is replaced by a new id.
    EXPECT_EQ(OGA_EventFactory::EnsureEventId(e, "kept"), "kept");
    EXPECT_TRUE(IsHex32(OGA_EventFactory::EnsureEventId(e, "")));
}
