#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_ManagerConfig.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::AnalyticsWorld;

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
    engine::Engine bare(testing_support::Quiet());
    EXPECT_EQ(OGA_SDK_Manager::Instance(bare), nullptr);

    AnalyticsWorld w;
    OGA_SDK_Manager* first = OGA_SDK_Manager::Instance(w.engine());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(w.engine().app.runInBackground);
    OGA_Analytics::Log(w.engine(), "before");

    w.engine().LoadScene("Second");
    w.engine().Frame(1.0 / 60);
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
        s.Create("OGA again").AddComponentWith<OGA_SDK_Manager>([](OGA_SDK_Manager& m) { m.batchSize = 99; });
    });
    w.engine().LoadScene("WithAnother");
    w.engine().Frame(1.0 / 60);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(OGA_SDK_Manager::Instance(w.engine()), first);
    EXPECT_EQ(w.engine().Find("OGA again"), nullptr);
    EXPECT_EQ(w.engine().FindObjectsOfType<OGA_SDK_Manager>().size(), 1u);
    ASSERT_EQ(first->queue.size(), 1u);
    EXPECT_EQ(first->batchSize, 10);
}

TEST(AnalyticsManager, OnceTheManagerIsDestroyedEventsAreRejected) {
    AnalyticsWorld w;
    w.engine().Destroy(w.manager().gameObject());
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(OGA_SDK_Manager::Instance(w.engine()), nullptr);
    w.engine().log.ClearRecent();
    OGA_Analytics::DesignEvent(w.engine(), "late", 0);
    EXPECT_EQ(w.engine().log.Count("Orvo Game Analytics is null"), 1);
}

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
    const Case cases[] = {
        {LogMode::Off, {}},
        {LogMode::Error, {"error [OGA] e"}},
        {LogMode::Warning, {"warning [OGA] w", "error [OGA] e"}},
        {LogMode::Debug, {"log [OGA] d", "warning [OGA] w", "error [OGA] e"}},
    };
    for (const Case& c : cases) {
        AnalyticsWorld w([&c](OGA_SDK_Manager& m) { m.logMode = c.mode; });
        w.manager().logMode = c.mode;
        OGA_Logger::LogDebug(w.engine(), "d");
        OGA_Logger::LogWarning(w.engine(), "w");
        OGA_Logger::LogError(w.engine(), "e");
        std::vector<std::string> lines;
        for (const auto& l : w.engine().log.Recent())
            lines.push_back(std::string(engine::Log::KindName(l.kind)) + " " + l.message);
        EXPECT_EQ(lines, c.lines) << ToString(c.mode);
        EXPECT_EQ(OGA_Logger::IsDebugOn(w.engine()), c.mode == LogMode::Debug);
    }
}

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

TEST(AnalyticsConfiguration, AppliesKnownSettingsAndReportsEveryProblem) {
    OGA_SDK_Manager m;
    engine::Log log;
    log.SetEcho(false);
    bool clean = OGA_ManagerConfig::ApplyText(m,
                                              R"({"batchSize": 25, "logMode": "Debug", "StoreType": ["Myket", "Bazaar"],
                                                  "flushInterval": 2.5, "apiKey": "k",
                                                  "maxRetry": "7", "colour": 1, "logMode2": 0,
                                                  "ResourceType": ["ok", 3], "sessionTimeoutMinutes": 1e300})",
                                              log, "test.json");
    EXPECT_FALSE(clean);
    EXPECT_EQ(m.batchSize, 25);
    EXPECT_EQ(m.logMode, LogMode::Debug);
    EXPECT_EQ(m.StoreType, (std::vector<std::string>{"Myket", "Bazaar"}));
    EXPECT_EQ(m.flushInterval, 2.5f);
    EXPECT_EQ(m.apiKey, "k");
    EXPECT_EQ(m.maxRetry, 5);                  // wrong type: kept
    EXPECT_TRUE(m.ResourceType.empty());       // one bad item: the whole list kept
    EXPECT_EQ(m.sessionTimeoutMinutes, 10.0f);  // out of a float's range: kept
    EXPECT_EQ(log.Count("[OGA] test.json: "), 5);
    EXPECT_EQ(log.Count("unknown setting 'colour'"), 1);
    EXPECT_EQ(log.Count("setting 'maxRetry' has the wrong type"), 1);

    OGA_SDK_Manager fresh;
    EXPECT_FALSE(OGA_ManagerConfig::ApplyText(fresh, "[1,2]", log));
    EXPECT_FALSE(OGA_ManagerConfig::ApplyText(fresh, "{\"batchSize\":", log));
    EXPECT_FALSE(OGA_ManagerConfig::ApplyFile(fresh, "/nonexistent/OGA_SDK_Manager.json", log));
    EXPECT_EQ(fresh.batchSize, 10);
}
