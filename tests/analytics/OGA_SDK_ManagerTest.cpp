/*
 * Exercises the analytics manager, its logger and its JSON configuration inside small test
 * engines, one world per test or per case. Events enter through the static calls or the manager's
 * Add, and the tests read them back from the manager's queue; log output is read from the engine's
 * own log. The manager is looked up through the engine, so two engines in one process must not
 * share a manager or a player id. Deferred effects such as a scene change or a destroyed object
 * are looked at after at least one frame has run. The configuration tests write a template to a
 * temporary folder, place it, and compare the resulting component with the reported errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_Logger.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::AnalyticsWorld;

// The manager is built on its own, without an engine, so these are the plain member initialisers.
// Other tests lean on them: the batch of 10 events, the 10 second flush and the 10 minute session
// timeout all return as worked numbers in the session tests, so a changed default breaks those
// too.
TEST(AnalyticsManager, ANewManagerHasTheDocumentedDefaults) {
    OGA_SDK_Manager m;
    EXPECT_FALSE(m.apiKey.has_value());
    EXPECT_TRUE(m.isHttps);
    EXPECT_EQ(m.batchSize, 10);
    EXPECT_EQ(m.flushInterval, 10.0f);
    EXPECT_EQ(m.maxRetry, 5);
    EXPECT_FALSE(m.sendAutoVersion);
    EXPECT_EQ(m.buildVersion, "0.0.1");
    EXPECT_TRUE(m.ResourceCurrency.empty());
    EXPECT_TRUE(m.ResourceType.empty());
    EXPECT_TRUE(m.StoreType.empty());
    EXPECT_EQ(m.maxStoredErrors, 100);
    EXPECT_EQ(m.maxStackTraceLength, 1000);
    EXPECT_EQ(m.reportIntervalSeconds, 60);
    EXPECT_TRUE(m.isOnErrorHandler);
    EXPECT_EQ(m.sessionTimeoutMinutes, 10.0f);
    EXPECT_EQ(m.sendHealthInterval, 60.0f);
    EXPECT_TRUE(m.queue.empty());
    EXPECT_FALSE(m.isSending);
    EXPECT_EQ(m.jwtToken, "");
    EXPECT_EQ(m.logMode, LogMode::Off);
    EXPECT_FALSE(m.isSessionActive);
    EXPECT_TRUE(m.AutoSessionHandling);
}

TEST(AnalyticsManager, TheFirstManagerIsTheInstanceAndSurvivesSceneLoads) {
    // Looking up the instance in an engine that has no manager gives null and does not create one.
    engine::Engine bare(testing_support::Quiet());
    EXPECT_EQ(OGA_SDK_Manager::Instance(bare), nullptr);

    AnalyticsWorld w;
    OGA_SDK_Manager* first = OGA_SDK_Manager::Instance(w.engine());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(w.engine().app.runInBackground);
    // The queued event is a marker: finding it after the scene change shows that the same object
    // lived on with its state, which an equal pointer alone would not prove.
    OGA_Analytics::Log(w.engine(), "before");

    w.engine().LoadScene("Second");
    w.engine().Frame(1.0 / 60);
    // Asserted first, because if the scene had not changed, the survival checks below would pass
    // without testing anything.
    ASSERT_EQ(w.engine().activeScene()->name(), "Second");
    EXPECT_EQ(OGA_SDK_Manager::Instance(w.engine()), first);
    ASSERT_EQ(first->queue.size(), 1u);
    EXPECT_EQ(first->queue[0].event_name, "before");
}

TEST(AnalyticsManager, ASecondManagerDestroysItsOwnObjectAndTheFirstKeepsItsQueue) {
    AnalyticsWorld w;
    OGA_SDK_Manager* first = &w.manager();
    OGA_Analytics::Log(w.engine(), "kept");
    w.engine().RegisterScene("WithAnother", [](engine::Scene& s) {
        // The second manager gets a batch size of 99, so a second one that replaced the first, or
        // copied its settings onto it, would show up below as 99 instead of 10.
        s.Create("OGA again").AddComponentWith<OGA_SDK_Manager>([](OGA_SDK_Manager& m) { m.batchSize = 99; });
    });
    w.engine().LoadScene("WithAnother");
    w.engine().Frame(1.0 / 60);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(OGA_SDK_Manager::Instance(w.engine()), first);
    EXPECT_EQ(w.engine().Find("OGA again"), nullptr);
    // Counts the components themselves, since a duplicate that merely failed to become the
    // instance would still be alive and would make this 2.
    EXPECT_EQ(w.engine().FindObjectsOfType<OGA_SDK_Manager>().size(), 1u);
    ASSERT_EQ(first->queue.size(), 1u);
    EXPECT_EQ(first->batchSize, 10);
}

TEST(AnalyticsManager, OnceTheManagerIsDestroyedEventsAreRejected) {
    AnalyticsWorld w;
    // Destroys the whole object that carries the manager; the frame after it lets the destruction
    // take effect before the instance is looked up again.
    w.engine().Destroy(w.manager().gameObject());
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(OGA_SDK_Manager::Instance(w.engine()), nullptr);
    // Cleared so that the count below concerns the late event alone and not anything logged while
    // the manager was going away.
    w.engine().log.ClearRecent();
    OGA_Analytics::DesignEvent(w.engine(), "late", 0);
    EXPECT_EQ(w.engine().log.Count("Orvo Game Analytics is null"), 1);
}

// An id set by the caller is kept as it is, while an empty one is filled in when the event is
// added. Generated event ids have 32 characters, unlike the 36 character hyphenated ids used for
// sessions.
TEST(AnalyticsManager, AddGivesAnIdOnlyToEventsWithout) {
    AnalyticsWorld w;
    OGA_EventModel withId;
    withId.event_name = "a";
    withId.event_id = "given";
    OGA_EventModel without;
    without.event_name = "b";
    w.manager().Add(withId);
    w.manager().Add(without);
    ASSERT_EQ(w.queue().size(), 2u);
    EXPECT_EQ(w.queue()[0].event_id, "given");
    EXPECT_EQ(w.queue()[1].event_id.size(), 32u);
}

TEST(AnalyticsManager, EachEngineHasItsOwnManagerAndIds) {
    AnalyticsWorld a, b;
    // Both player ids are set before the event is logged. If the factory's state were shared by
    // the process, the second assignment would win and the event of engine a would carry "pb".
    OGA_EventFactory::StaticsOf(a.engine()).PlayerId = "pa";
    OGA_EventFactory::StaticsOf(b.engine()).PlayerId = "pb";
    OGA_Analytics::Log(a.engine(), "only a");
    EXPECT_EQ(a.queue().size(), 1u);
    EXPECT_TRUE(b.queue().empty());
    EXPECT_EQ(a.queue()[0].player_id, "pa");
    EXPECT_NE(&a.manager(), &b.manager());
}

TEST(AnalyticsManager, FilePathAndVersionFollowTheSettings) {
    testing_support::TempDir dir;
    engine::Engine::Settings s;
    s.dataDir = dir.path();
    s.version = "2.3.4";
    // The queue file lies directly in the engine's data folder. The version in the engine settings
    // is 2.3.4, yet the manager reports its own build version 0.0.1 until sendAutoVersion is
    // turned on; the switch is read at each call, so it takes effect on a living manager.
    AnalyticsWorld w({}, s);
    EXPECT_EQ(w.manager().FilePath(), dir.path() / "OGA_Sdk_Queue.json");
    EXPECT_EQ(w.manager().CurrentVersion(), "0.0.1");
    w.manager().sendAutoVersion = true;
    EXPECT_EQ(w.manager().CurrentVersion(), "2.3.4");
}

TEST(AnalyticsLogger, WritesByLevelAndLogMode) {
    struct Case {
        LogMode mode;
        std::vector<std::string> lines;
    };
    // The modes are cumulative: each one adds a more talkative level to those of the mode before
    // it. Warning, for example, lets "w" and "e" through and drops "d".
    const Case cases[] = {
        {LogMode::Off, {}},
        {LogMode::Error, {"error [OGA] e"}},
        {LogMode::Warning, {"warning [OGA] w", "error [OGA] e"}},
        {LogMode::Debug, {"log [OGA] d", "warning [OGA] w", "error [OGA] e"}},
    };
    for (const Case& c : cases) {
        AnalyticsWorld w([&c](OGA_SDK_Manager& m) { m.logMode = c.mode; });
        // Set once more after the world is built, so the mode in force for the three calls is the
        // one of the case, whatever the set-up left there.
        w.manager().logMode = c.mode;
        OGA_Logger::LogDebug(w.engine(), "d");
        OGA_Logger::LogWarning(w.engine(), "w");
        OGA_Logger::LogError(w.engine(), "e");
        std::vector<std::string> lines;
        for (const auto& l : w.engine().log.Recent())
            lines.push_back(std::string(engine::Log::KindName(l.kind)) + " " + l.message);
        // The entire recent log is compared, kind and order included, so a stray line written
        // while the world was being built would fail the case too, most visibly with Off, where
        // nothing at all may appear.
        EXPECT_EQ(lines, c.lines) << ToString(c.mode);
        EXPECT_EQ(OGA_Logger::IsDebugOn(w.engine()), c.mode == LogMode::Debug);
    }
}

// With no manager there is no log mode to consult, so nothing is filtered. Each of the three calls
// gives one line of kind Error with the fixed text, and the caller's own "d", "w" or "e" is
// replaced by it.
TEST(AnalyticsLogger, WithoutAManagerEveryLevelWritesTheFixedError) {
    engine::Engine e(testing_support::Quiet());
    OGA_Logger::LogDebug(e, "d");
    OGA_Logger::LogWarning(e, "w");
    OGA_Logger::LogError(e, "e");
    ASSERT_EQ(e.log.Recent().size(), 3u);
    for (const auto& l : e.log.Recent()) {
        EXPECT_EQ(l.kind, engine::Log::Kind::Error);
        EXPECT_EQ(l.message,
                  "[OGA] Cannot send event. Orvo Game Analytics is null. \nGo to window > orvo > Add Orvo Game "
                  "Analytics to Scene");
    }
}

TEST(AnalyticsConfiguration, TheShippedTemplateGivesTheGamesSettingsAndAWrongSettingIsReportedWhereItIs) {
    using Names = std::set<std::string>;
    // Turns a list into a set so that order does not matter. The size check comes first because a
    // set swallows repeats: a list with "Shop" twice has two entries but gives a set of one, and
    // would otherwise compare equal.
    auto names = [](const std::vector<std::string>& list) {
        EXPECT_EQ(Names(list.begin(), list.end()).size(), list.size()) << "a name listed twice";
        return Names(list.begin(), list.end());
    };
    {
        SCOPED_TRACE("the shipped template");
        const analytics_test::PlacedTemplate shipped = analytics_test::PlaceTemplate(QANDAN_SOURCE_CONTENT_DIR);
        ASSERT_NE(shipped.manager, nullptr);
        EXPECT_TRUE(shipped.errors.empty()) << testing::PrintToString(shipped.errors);
        const OGA_SDK_Manager& m = *shipped.manager;
        // Everything the game passes to resource and business events.
        EXPECT_EQ(names(m.ResourceCurrency),
                  (Names{"Live", "Coin", "PaperMoney", "Star", "PreGameBooster1", "PreGameBooster2", "PreGameBooster3",
                         "InGameBoosterCount1", "InGameBoosterCount2", "InGameBoosterCount3", "InGameBoosterCount4",
                         "InGameBoosterCount5"}));
        EXPECT_EQ(names(m.ResourceType),
                  (Names{"UpdateTimer", "StartGame", "gamePlay", "Award", "ConvertCoinsToLives", "AddPaperMoney",
                         "BuyBooster", "Win", "ConvertCoinToMove", "UseInGameBoosterCount", "UsePreGameBooster", "Lose",
                         "Task", "BuyObject", "Shop"}));
        EXPECT_EQ(names(m.StoreType), Names{"Myket"});
        EXPECT_EQ(m.logMode, LogMode::Warning);
        EXPECT_FALSE(m.apiKey.has_value());  // the key is set apart from content
    }

    // One wrong setting beside a right one: the wrong one is reported at its pointer and keeps
    // the manager's default; the right one is applied.
    struct Case {
        const char* setting;  // a member of the component, as authored
        const char* pointer;
        const char* message;
        std::function<bool(const OGA_SDK_Manager&)> keptDefault;
    };
    // An untouched manager to compare with, so the cases need not repeat the default values. The
    // lambdas below hold it by reference, so it has to outlive the table.
    const OGA_SDK_Manager defaults;
    // The cases cover wrong JSON types, a number too large for a float (1e300 parses as a double
    // but a float ends near 3.4e38), an unknown enum member and an unknown field. In the
    // ResourceType case the pointer ends in the element's index, 1, and the good element at index
    // 0 stays in the list. The unknown field has no member to compare, so its check is simply
    // true.
    const Case cases[] = {
        {R"("maxRetry": "7")", "/components/0/maxRetry", "expected a whole number",
         [&](const OGA_SDK_Manager& m) { return m.maxRetry == defaults.maxRetry; }},
        {R"("flushInterval": "soon")", "/components/0/flushInterval", "expected a number",
         [&](const OGA_SDK_Manager& m) { return m.flushInterval == defaults.flushInterval; }},
        {R"("sessionTimeoutMinutes": 1e300)", "/components/0/sessionTimeoutMinutes", "expected a number within a float's range",
         [&](const OGA_SDK_Manager& m) { return m.sessionTimeoutMinutes == defaults.sessionTimeoutMinutes; }},
        {R"("isHttps": "yes")", "/components/0/isHttps", "expected true or false",
         [&](const OGA_SDK_Manager& m) { return m.isHttps == defaults.isHttps; }},
        {R"("apiKey": 5)", "/components/0/apiKey", "expected a text",
         [&](const OGA_SDK_Manager& m) { return m.apiKey == defaults.apiKey; }},
        {R"("logMode": "Loud")", "/components/0/logMode", "unknown member \"Loud\"",
         [&](const OGA_SDK_Manager& m) { return m.logMode == defaults.logMode; }},
        {R"("ResourceType": ["Shop", 3])", "/components/0/ResourceType/1", "expected a text",
         [](const OGA_SDK_Manager& m) { return !m.ResourceType.empty() && m.ResourceType[0] == "Shop"; }},
        {R"("colour": 1)", "/components/0/colour", "unknown field \"colour\"", [](const OGA_SDK_Manager&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        testing_support::TempDir content;
        std::filesystem::create_directories(content.path() / "templates");
        const std::filesystem::path file = content.path() / "templates" / "Analytics.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the template is placed. The manager is the only component, which is
        // why the pointers begin with /components/0.
        std::ofstream(file) << R"({"name": "Analytics", "components": [{"type": "OGA_SDK_Manager", "batchSize": 25, )"
                            << c.setting << "}]}";
        const analytics_test::PlacedTemplate placed = analytics_test::PlaceTemplate(content.path(), "Analytics");
        ASSERT_NE(placed.manager, nullptr);
        ASSERT_EQ(placed.errors.size(), 1u) << testing::PrintToString(placed.errors);
        const std::string expected = file.string() + ": " + c.pointer + ": " + c.message;
        // Only the beginning is compared, which leaves room for further detail after the message.
        // The same text must also appear once in the engine's log, so an error is both returned
        // and logged, without repeats.
        EXPECT_EQ(placed.errors[0].substr(0, expected.size()), expected);
        EXPECT_EQ(placed.engine->log.Count(expected), 1);
        EXPECT_EQ(placed.manager->batchSize, 25);
        EXPECT_TRUE(c.keptDefault(*placed.manager));
    }
}

TEST(AnalyticsConfiguration, TheManagersObjectCarriesBothHandlersAndGivesThemItsSettings) {
    {
        SCOPED_TRACE("the shipped template");
        const analytics_test::PlacedTemplate shipped = analytics_test::PlaceTemplate(QANDAN_SOURCE_CONTENT_DIR);
        ASSERT_NE(shipped.manager, nullptr);
        EXPECT_TRUE(shipped.errors.empty()) << testing::PrintToString(shipped.errors);
        ASSERT_NE(shipped.manager->errorHandler.get(), nullptr);
        ASSERT_NE(shipped.manager->healthHandler.get(), nullptr);
        // Comparing addresses shows that the handlers sit on the manager's own object, so they
        // live and die with it.
        EXPECT_EQ(&shipped.manager->errorHandler->gameObject(), &shipped.manager->gameObject());
        EXPECT_EQ(&shipped.manager->healthHandler->gameObject(), &shipped.manager->gameObject());
        EXPECT_TRUE(shipped.manager->errorHandler->isStart) << "capture runs with the first session";
    }
    testing_support::TempDir content;
    std::filesystem::create_directories(content.path() / "templates");
    // The handlers' own values lose to the manager's.
    std::ofstream(content.path() / "templates" / "Analytics.json")
        << R"({"name": "Analytics", "components": [
              {"type": "OGA_SDK_Manager", "maxStoredErrors": 7, "maxStackTraceLength": 20, "reportIntervalSeconds": 30,
               "isOnErrorHandler": false, "sendHealthInterval": 15},
              {"type": "OGA_ErrorHandler", "maxStoredErrors": 500},
              {"type": "OGA_HealthHandler", "sendHealthInterval": 1}]})";
    const analytics_test::PlacedTemplate placed = analytics_test::PlaceTemplate(content.path(), "Analytics");
    ASSERT_NE(placed.manager, nullptr);
    EXPECT_TRUE(placed.errors.empty()) << testing::PrintToString(placed.errors);
    const OGA_ErrorHandler& errors = *placed.manager->errorHandler;
    // The handler was authored with 500 and the manager's default is 100, so 7 can only have come
    // from the manager's authored value. The health interval works alike: 1 on the handler gives
    // way to the manager's 15.
    EXPECT_EQ(errors.maxStoredErrors, 7);
    EXPECT_EQ(errors.maxStackTraceLength, 20);
    EXPECT_EQ(errors.reportIntervalSeconds, 30.0f);
    EXPECT_FALSE(errors.isOnErrorHandler);
    // Follows from isOnErrorHandler being false on the manager: the handler exists but its capture
    // has not been started, in contrast to the shipped template above.
    EXPECT_FALSE(errors.isStart);
    EXPECT_EQ(placed.manager->healthHandler->sendHealthInterval, 15.0f);
}
