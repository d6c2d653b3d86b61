/*
 * Writes lines to the engine's log and checks which error events reach the analytics queue. A
 * captured line first lands in the handler's errorBatch, where lines with the same message share
 * one entry and a count. A report, made by the timer, by sendError or by the end of a session,
 * turns the batch into queue events and empties it. Tests that look into errorBatch therefore do
 * so before a report, while the others compare the queue through ErrorEvents.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "tests/analytics/SdkWorld.h"

using namespace OrvoGameAnalytics;
using analytics_test::Launch;
using analytics_test::SdkWorld;

namespace {

// An error event reduced to the parts the tests compare. The defaulted equality lets whole lists
// be checked with one EXPECT_EQ.
struct Reported {
    std::string name, message;
    int count;
    bool operator==(const Reported&) const = default;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside Reported;
// otherwise a failed comparison prints raw bytes.
void PrintTo(const Reported& r, std::ostream* os) {
    *os << r.name << " \"" << r.message << "\" x" << r.count;
}

// The error events in the queue, in order.
std::vector<Reported> ErrorEvents(SdkWorld& w) {
    std::vector<Reported> out;
    // An error event must carry a string message and a 32-bit count, because both lookups are
    // dereferenced directly.
    for (const auto& ev : w.queue())
        if (ev.event_name.rfind("error:", 0) == 0)
            out.push_back({ev.event_name, *ev.parameters.Find("message")->As<std::string>(),
                           *ev.parameters.Find("count")->As<std::int32_t>()});
    return out;
}

// Throws on each update, so two frames raise the same exception twice.
class ThrowsInUpdate : public engine::Component {
  public:
    void Update() override { throw std::runtime_error("the board broke"); }
};

}  // namespace

TEST(AnalyticsErrors, OneMessageLoggedFiveHundredTimesIsOneEventWithItsCountAtTheNextReport) {
    SdkWorld w{Launch()};
    for (int i = 0; i < 500; ++i) w.engine().log.Error("Level file: no such level");
    // 59 s stays short of the 60 s interval; the 1.5 s that follow bring the total to 60.5 s and
    // cross it.
    w.Pass(59, 0.25);
    EXPECT_TRUE(ErrorEvents(w).empty()) << "reported every 60 s of game time";
    w.Pass(1.5, 0.25);
    // The message is the logged text, then " \n ", then the stack trace. Error brings no trace
    // here, so the text ends with the separator.
    EXPECT_EQ(ErrorEvents(w), (std::vector<Reported>{{"error:Error", "Level file: no such level \n ", 500}}));
    EXPECT_TRUE(w.errors().errorBatch.empty());
    w.Pass(61, 0.25);
    EXPECT_EQ(ErrorEvents(w).size(), 1u) << "an empty batch reports nothing";
}

TEST(AnalyticsErrors, EachLogTypeIsReportedWithItsSeverityAndTheSdksOwnDebugLinesAreLeftOut) {
    SdkWorld w{Launch()};
    engine::Log& log = w.engine().log;
    log.Info("plain line of the game");
    // This line and the SDK's debug line are both absent from the expected list, while the SDK's
    // warning is present: carrying the prefix does not by itself exclude a line.
    log.Info("[OGA] Add : design:x");
    OGA_Logger::LogDebug(w.engine(), "a debug line of the SDK");
    OGA_Logger::LogWarning(w.engine(), "Server Error: refused");
    log.Error("an error");
    log.Assertion("an assertion");
    log.Exception("an exception", "at Board.Update");
    // Handed straight to the handler with type 7, which is expected to be reported as Info and not
    // dropped.
    w.errors().HandleLog("a type of another platform", "", 7);
    w.errors().sendError();
    // Entries come out in the order first logged. An assertion shares the Error severity, and an
    // exception becomes Critical with its trace after the separator.
    EXPECT_EQ(ErrorEvents(w), (std::vector<Reported>{
                                  {"error:Debug", "plain line of the game \n ", 1},
                                  {"error:Warning", "[OGA] Server Error: refused \n ", 1},
                                  {"error:Error", "an error \n ", 1},
                                  {"error:Error", "an assertion \n ", 1},
                                  {"error:Critical", "an exception \n at Board.Update", 1},
                                  {"error:Info", "a type of another platform \n ", 1},
                              }));
}

TEST(AnalyticsErrors, AnExceptionTheEngineCaughtIsReportedWithWhereItHappened) {
    SdkWorld w{Launch()};
    w.engine().activeScene()->Create("Board").AddComponent<ThrowsInUpdate>();
    w.engine().Frame(1.0 / 60);
    w.engine().Frame(1.0 / 60);
    w.errors().sendError();
    const auto reported = ErrorEvents(w);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].name, "error:Critical");
    // rfind with position 0 can match at the start only, so this is a "starts with" check.
    EXPECT_EQ(reported[0].message.rfind("the board broke \n at ", 0), 0u) << reported[0].message;
    EXPECT_NE(reported[0].message.find("ThrowsInUpdate"), std::string::npos) << reported[0].message;
    EXPECT_EQ(reported[0].count, 2);
}

TEST(AnalyticsErrors, ALongStackTraceIsCutToTheLimitInCharacters) {
    struct Case {
        const char* name;
        std::string trace;
        std::string kept;
    };
    // Each of these letters takes two bytes in UTF-8, so 1001 letters are 2002 bytes. A limit
    // counted in bytes would keep only 500 of them.
    std::string persian;
    for (int i = 0; i < 1001; ++i) persian += "ش";
    // The marker comes on top of the kept 1000 characters, and a trace of exactly 1000 gets none.
    // For the Persian case the expected text drops one letter, 2002 - 2 = 2000 bytes.
    const Case cases[] = {
        {"1500 characters", std::string(1500, 'x'), std::string(1000, 'x') + "... [Truncated]"},
        {"exactly the limit", std::string(1000, 'y'), std::string(1000, 'y')},
        {"1001 Persian letters", persian,
         persian.substr(0, persian.size() - std::string("ش").size()) + "... [Truncated]"},
        {"none", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkWorld w{Launch()};
        w.engine().log.Exception("thrown", c.trace);
        ASSERT_EQ(w.errors().errorBatch.size(), 1u);
        EXPECT_EQ(w.errors().errorBatch[0].second.StackTrace, c.kept);
    }
}

TEST(AnalyticsErrors, DistinctMessagesBeyondTheLimitAreDroppedAndHeldOnesStillCounted) {
    SdkWorld w{Launch()};
    // Numbers 0 to 100 make 101 distinct messages, so "message 100" finds the batch full.
    // Repeating it below changes nothing, while repeating "message 7" raises that entry's count to
    // 2.
    for (int i = 0; i < 101; ++i) w.engine().log.Warning("message " + std::to_string(i));
    w.engine().log.Warning("message 7");
    w.engine().log.Warning("message 100");
    ASSERT_EQ(w.errors().errorBatch.size(), 100u);
    w.errors().sendError();
    const auto reported = ErrorEvents(w);
    ASSERT_EQ(reported.size(), 100u);
    EXPECT_EQ(reported[7], (Reported{"error:Warning", "message 7 \n ", 2}));
    EXPECT_EQ(reported.back().message, "message 99 \n ");
    // The first occurrence keeps its type and trace.
    w.engine().log.Warning("twice");
    // Messages are matched by text alone, so this exception joins the warning's entry. sendError
    // emptied the batch above, which puts that entry at index 0.
    w.engine().log.Exception("twice", "later trace");
    EXPECT_EQ(w.errors().errorBatch[0].second.Type, OGA_ErrorHandler::kWarning);
    EXPECT_EQ(w.errors().errorBatch[0].second.StackTrace, "");
}

TEST(AnalyticsErrors, ASessionsEndReportsWhatIsHeldAndStopsCaptureUntilTheNextSession) {
    SdkWorld w{Launch()};
    w.engine().log.Error("before the end");
    w.manager().InternalEndSession();
    std::vector<std::string> names = w.Names();
    // Stops the test here if there are fewer than two names, since size() - 2 is unsigned and
    // would wrap around.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "error:Error") << "reported before the session's end";
    EXPECT_EQ(names.back(), "session_end");
    EXPECT_FALSE(w.errors().isStart);
    w.engine().log.Error("between sessions");
    EXPECT_TRUE(w.errors().errorBatch.empty());
    // Longer than a whole interval, so a routine still running would have had its turn; the one
    // event is the report made at the session's end.
    w.Pass(61, 0.25);
    EXPECT_EQ(ErrorEvents(w).size(), 1u) << "no report routine either";

    w.manager().InternalStartSession();
    w.engine().log.Error("in the next session");
    EXPECT_EQ(w.errors().errorBatch.size(), 1u);
}

TEST(AnalyticsErrors, TheManagersSettingsDecide) {
    {
        SdkWorld w(Launch().Configure([](OGA_SDK_Manager& m) {
            // With room for two messages "c" is dropped, and with three characters of trace
            // "abcdef" is kept as "abc" plus the marker.
            m.maxStoredErrors = 2;
            m.maxStackTraceLength = 3;
            m.reportIntervalSeconds = 5;
        }));
        for (const char* line : {"a", "b", "c"}) w.engine().log.Exception(line, "abcdef");
        ASSERT_EQ(w.errors().errorBatch.size(), 2u);
        EXPECT_EQ(w.errors().errorBatch[0].second.StackTrace, "abc... [Truncated]");
        w.Pass(5.25, 0.25);
        EXPECT_EQ(ErrorEvents(w).size(), 2u);
    }
    {
        SdkWorld w(Launch().Configure([](OGA_SDK_Manager& m) { m.isOnErrorHandler = false; }));
        w.engine().log.Error("not captured");
        EXPECT_FALSE(w.errors().isStart);
        EXPECT_TRUE(w.errors().errorBatch.empty());
        w.manager().InternalEndSession();
        EXPECT_TRUE(ErrorEvents(w).empty());
    }
}

TEST(AnalyticsErrors, ADisabledOrDestroyedHandlerHearsNoMore) {
    SdkWorld w{Launch()};
    w.errors().SetEnabled(false);
    w.engine().log.Error("while disabled");
    EXPECT_TRUE(w.errors().errorBatch.empty());
    // Enabling the component is enough to resume capture; no new session is needed.
    w.errors().SetEnabled(true);
    w.engine().log.Error("enabled again");
    EXPECT_EQ(w.errors().errorBatch.size(), 1u);
    // Capture switched off while running: ending it does nothing, and the handler still goes
    // away cleanly.
    w.errors().isOnErrorHandler = false;
    w.engine().Destroy(w.errors());
    // The frame lets the destruction take place before the manager's reference is checked for
    // null.
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.manager().errorHandler.get(), nullptr);
    w.engine().log.Error("after the handler is gone");  // reaches no freed handler
}
