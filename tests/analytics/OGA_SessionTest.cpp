/*
 * Follows a session through launch, pause, resume, timeout, kill and quit, using a test clock that
 * moves only when a test moves it. State is watched in three places: the event queue, the
 * preference store that outlives a run, and the queue file. Advancing the clock alone lets time
 * pass without frames, while Pass also gives the manager's timed routines a chance to run, and
 * several tests depend on that difference. Later launches are imitated by opening a new world over
 * the same data folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_Timestamp.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "tests/analytics/ChildProcess.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using namespace std::chrono_literals;
using analytics_test::Launch;
using analytics_test::SdkWorld;

namespace {

constexpr const char* kStart = "session_start";
constexpr const char* kEnd = "session_end";

// Accepts 36 characters in groups of 8, 4, 4, 4 and 12, with hyphens at positions 8, 13, 18 and 23
// and lowercase hex digits elsewhere. Uppercase digits are refused, so the check also pins the
// letter case of generated ids. Player ids made as guids are tested with it as well.
bool IsSessionId(const std::string& id) {
    if (id.size() != 36) return false;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = id[i];
        // The position decides which rule applies: at index 8 anything but a hyphen fails, and at
        // index 9 a hyphen fails because it is no hex digit.
        if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Stores what a previous run left in the preference store of `dir`, as that run would have.
void StorePreviousRun(const std::filesystem::path& dir, const std::function<void(engine::Prefs&)>& write) {
    engine::Engine::Settings s = testing_support::Quiet();
    s.dataDir = dir;
    // A bare engine without a manager, so the store ends up holding only what the callback writes
    // and no session is opened along the way.
    engine::Engine e(s);
    write(e.prefs);
    // Written out explicitly, because the engine started next on this folder is a separate object
    // and can only learn these values from the saved store.
    e.prefs.Save();
}

}  // namespace

TEST(AnalyticsSession, TheFirstLaunchStartsASessionDescribingTheDeviceAndStoresItsOpenState) {
    testing_support::TempDir dir;
    SdkWorld w(Launch().Data(dir.path()));
    ASSERT_EQ(w.Names(), std::vector<std::string>{kStart});
    const OGA_EventModel& start = w.queue()[0];
    EXPECT_TRUE(IsSessionId(start.session_id)) << start.session_id;
    EXPECT_EQ(start.session_id, w.SessionId());
    EXPECT_EQ(start.timestamp, "2025-03-01 08:15:42.031");
    std::vector<std::string> keys;
    for (const auto& [key, value] : start.parameters) keys.push_back(key);
    // Compared as an ordered list, so adding, dropping or moving a parameter fails here and has to
    // be a deliberate change.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "device_model", "os", "processor_model", "graphics_device", "platform", "language",
                        "total_system_memory_mb", "total_vram_mb", "battery_level_percent", "battery_status",
                        "screen_resolution", "screen_dpi", "connection_type", "build_version"}));
    // The empty system folder: nothing known, no battery, no network; headless, the engine's
    // screen stands in for the display.
    EXPECT_EQ(*start.parameters.Find("battery_level_percent"), OGA_Value(-1));
    EXPECT_EQ(*start.parameters.Find("battery_status"), OGA_Value("Unknown"));
    EXPECT_EQ(*start.parameters.Find("connection_type"), OGA_Value("NotReachable"));
    EXPECT_EQ(*start.parameters.Find("screen_resolution"), OGA_Value("1080x1920"));
    EXPECT_EQ(*start.parameters.Find("screen_dpi"), OGA_Value(0.0f));
    EXPECT_EQ(*start.parameters.Find("total_vram_mb"), OGA_Value(0));
    EXPECT_EQ(*start.parameters.Find("build_version"), OGA_Value("0.0.1"));
    EXPECT_TRUE(w.Said("Session Started: " + w.SessionId()));
    // The fallback of -1 tells a missing key from a stored 0, which would mean a closed session.
    // The next launch relies on this flag to know whether a session was left open.
    EXPECT_EQ(w.engine().prefs.GetInt("session_was_active", -1), 1);
    EXPECT_TRUE(w.manager().isSessionActive);
}

// An empty identifier and "n/a" both count as having none and lead to a generated guid; "5f2a9c"
// is taken over unchanged. Whatever was chosen is stored under analytics_player_id and from then
// on outranks the device.
TEST(AnalyticsSession, ThePlayerIdIsTheDevicesOrANewGuidAndIsReusedOnLaterLaunches) {
    struct Case {
        const char* deviceId;
        bool guid;  // else the device id itself
    };
    const Case cases[] = {{"", true}, {"n/a", true}, {"5f2a9c", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceId);
        testing_support::TempDir dir;
        const std::string id = c.deviceId;
        auto device = [id](engine::Engine& e) { e.device.deviceUniqueIdentifier = id; };
        std::string stored;
        {
            // Scoped so that the first world is gone before the second opens the same data folder,
            // as with two runs in sequence.
            SdkWorld first(Launch().Data(dir.path()).Prepare(device));
            stored = first.engine().prefs.GetString("analytics_player_id");
            EXPECT_EQ(OGA_EventFactory::StaticsOf(first.engine()).PlayerId, stored);
            EXPECT_EQ(first.queue()[0].player_id, stored);
        }
        if (c.guid)
            EXPECT_TRUE(IsSessionId(stored)) << stored;
        else
            EXPECT_EQ(stored, c.deviceId);
        // A later launch on another device identifier keeps the stored one.
        SdkWorld later(Launch().Data(dir.path()).Prepare([](engine::Engine& e) {
            e.device.deviceUniqueIdentifier = "other";
        }));
        EXPECT_EQ(later.engine().prefs.GetString("analytics_player_id"), stored);
        // The last start is the one made by this launch, even if the queue begins with events
        // carried over from the earlier one.
        EXPECT_EQ(later.Named(kStart).back().player_id, stored);
    }
}

// Losing focus and being paused are two notifications for one departure. The clock starts at
// 08:15:42.031, focus goes at 43.031 and the pause arrives at 45.031; the stored moment must stay
// 43.031, because the length of the absence is measured from it.
TEST(AnalyticsSession, FocusLostThenPausedRecordsThePauseOnceAndOnlyThePauseSavesTheQueue) {
    testing_support::TempDir dir;
    SdkWorld w(Launch().Data(dir.path()));
    const std::string session = w.SessionId();
    const std::filesystem::path file = w.manager().FilePath();
    w.engine().clock.Advance(1s);
    w.engine().Focus(false);
    EXPECT_EQ(w.engine().prefs.GetString("last_pause_time"), "2025-03-01 08:15:43.031");
    EXPECT_EQ(w.engine().prefs.GetString("last_Timestamp"), "2025-03-01 08:15:43.031");
    EXPECT_EQ(w.engine().prefs.GetString("Last_session_id"), session);
    EXPECT_FALSE(engine::files::Exists(file)) << "focus alone saves nothing";

    w.engine().clock.Advance(2s);
    w.engine().Pause(true);
    EXPECT_EQ(w.engine().prefs.GetString("last_pause_time"), "2025-03-01 08:15:43.031") << "recorded once";
    ASSERT_TRUE(engine::files::Exists(file));
    EXPECT_EQ(engine::files::ReadText(file)->find("session_start") != std::string::npos, true);
    int paused = 0;
    // Adds 1 for each matching line, so a second recording would give 2. The log shows whole
    // seconds while the stored value keeps the milliseconds.
    for (const std::string& line : w.Debug()) paused += line == "App paused at 2025-03-01 08:15:43";
    EXPECT_EQ(paused, 1);
}

TEST(AnalyticsSession, APauseShorterThanTheTimeoutContinuesTheSessionAndALongerOneEndsItAtTheResume) {
    struct Case {
        const char* name;
        std::chrono::minutes pause;
        bool frames;  // the app ran frames while paused (the timeout routine had its chance)
        bool ended;
    };
    // Ten minutes exactly already counts as timed out, so the limit is inclusive. The cases
    // without a frame imitate a suspended app: the timeout routine never gets to run, and the
    // resume has to notice the elapsed time by itself.
    const Case cases[] = {
        {"9 minutes with frames", 9min, true, false},
        {"10 minutes without a frame", 10min, false, true},
        {"25 minutes without a frame", 25min, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkWorld w{Launch()};
        const std::string first = w.SessionId();
        w.engine().Pause(true);
        if (c.frames)
            w.Pass(std::chrono::duration<double>(c.pause).count());
        else
            w.engine().clock.Advance(c.pause);
        // Read before resuming, because a session found expired at the resume is ended with the
        // moment of the resume and not with that of the pause.
        const std::string resumedAt = OGA_Timestamp::Format(w.engine().clock.UtcNow());
        w.engine().Pause(false);
        const auto ends = w.Named(kEnd);
        const auto starts = w.Named(kStart);
        if (!c.ended) {
            EXPECT_TRUE(ends.empty());
            EXPECT_EQ(starts.size(), 1u);
            EXPECT_EQ(w.SessionId(), first);
            EXPECT_TRUE(w.Said("App resumed before timeout. Continuing existing session."));
            continue;
        }
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].session_id, first);
        EXPECT_EQ(ends[0].timestamp, resumedAt);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_NE(starts[1].session_id, first);
        // The new start must be the last event, which puts the old session's end before it in the
        // queue.
        EXPECT_EQ(w.Names().back(), kStart);
        EXPECT_TRUE(w.Said("App resumed after 10+ minutes. Closing current session and starting new one."));
    }
}

TEST(AnalyticsSession, TheTimeoutFiringDuringAPauseEndsTheSessionThenAndTheResumeStartsANewOne) {
    testing_support::TempDir dir;
    SdkWorld w(Launch().Data(dir.path()));
    const std::string first = w.SessionId();
    w.engine().Pause(true);
    // Stops one second short of the 600 second limit; the 1.5 seconds that follow bring the total
    // to 600.5 and let the timeout fire.
    w.Pass(599);
    EXPECT_TRUE(w.Named(kEnd).empty()) << "not before ten minutes of real time";
    w.Pass(1.5);
    ASSERT_EQ(w.Named(kEnd).size(), 1u);
    EXPECT_EQ(w.Named(kEnd)[0].session_id, first);
    // This flag records that the pause already ended the session. The resume must then only start
    // a new one, and the flag has to be lowered again afterwards or the next resume would be taken
    // for the same situation.
    EXPECT_TRUE(w.manager().isSessionTerminatedInPause);
    EXPECT_FALSE(w.manager().isSessionActive);
    EXPECT_EQ(w.engine().prefs.GetInt("session_was_active", -1), 0);
    EXPECT_TRUE(w.Said("Session closed after 10 minutes of inactivity."));
    // The flush tick that follows keeps the ending in the file: a kill now loses nothing.
    w.Pass(20, 0.25);
    // The pause saved the queue before the session had ended, so finding the end in the file
    // proves that it was written again later. Twenty seconds are enough for a flush that comes
    // every ten.
    EXPECT_NE(engine::files::ReadText(w.manager().FilePath())->find("session_end"), std::string::npos);

    w.engine().Pause(false);
    EXPECT_TRUE(w.Said("App resumed after session timeout. Starting new session."));
    ASSERT_EQ(w.Named(kStart).size(), 2u);
    EXPECT_NE(w.SessionId(), first);
    EXPECT_EQ(w.Named(kEnd).size(), 1u) << "the ended session is not ended twice";
    EXPECT_FALSE(w.manager().isSessionTerminatedInPause);
}

TEST(AnalyticsSession, EachRowOfTheResumeTable) {
    struct Case {
        const char* name;
        std::function<void(SdkWorld&)> beforePause, duringPause;
        const char* line;  // nullptr: none of the resume lines
        int ends, starts;  // by the resume
    };
    auto nothing = [](SdkWorld&) {};
    // Uses the internal call because the public EndSession does nothing while automatic handling
    // is on.
    auto endSession = [](SdkWorld& w) { w.manager().InternalEndSession(); };
    // The outcome depends on whether the timeout already fired, whether the limit has passed, and
    // whether a session is still active. Ends and starts are those made by the resume itself: in
    // the first row the timeout's own end falls within the pause, so 0 ends are expected.
    const Case cases[] = {
        {"ended by the timeout", nothing, [](SdkWorld& w) { w.Pass(601); },
         "App resumed after session timeout. Starting new session.", 0, 1},
        {"timed out, active", nothing, [](SdkWorld& w) { w.engine().clock.Advance(10min); },
         "App resumed after 10+ minutes. Closing current session and starting new one.", 1, 1},
        {"timed out, no session", endSession, [](SdkWorld& w) { w.engine().clock.Advance(11min); }, nullptr,
         0, 1},
        {"in time, active", nothing, [](SdkWorld& w) { w.engine().clock.Advance(3min); },
         "App resumed before timeout. Continuing existing session.", 0, 0},
        {"in time, no session", endSession, [](SdkWorld& w) { w.engine().clock.Advance(3min); },
         "App resumed without active session. Starting new session.", 0, 1},
        // An end clears the pause's moment, so a session ended while paused resumes as in time.
        {"ended while paused", nothing,
         [](SdkWorld& w) {
             w.manager().InternalEndSession();
             w.engine().clock.Advance(11min);
         },
         "App resumed without active session. Starting new session.", 0, 1},
    };
    const std::vector<std::string> resumeLines = {
        "App resumed after session timeout. Starting new session.",
        "App resumed after 10+ minutes. Closing current session and starting new one.",
        "App resumed before timeout. Continuing existing session.",
        "App resumed without active session. Starting new session.",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkWorld w{Launch()};
        c.beforePause(w);
        w.engine().Pause(true);
        c.duringPause(w);
        // Counted after the pause has played out, so only events added by the resume make up the
        // differences below. The log is cleared for the same reason.
        const std::size_t ends = w.Named(kEnd).size(), starts = w.Named(kStart).size();
        w.engine().log.ClearRecent();
        w.engine().Pause(false);
        // Checks all four known lines in each case, so a wrong extra line fails as well as a
        // missing one. Testing c.line first keeps a null pointer from being compared with a
        // string.
        for (const std::string& line : resumeLines) EXPECT_EQ(w.Said(line), c.line && line == c.line) << line;
        EXPECT_EQ(w.Named(kEnd).size() - ends, static_cast<std::size_t>(c.ends));
        EXPECT_EQ(w.Named(kStart).size() - starts, static_cast<std::size_t>(c.starts));
        EXPECT_TRUE(w.manager().isSessionActive);
        EXPECT_FALSE(w.manager().isAppPause);
        EXPECT_FALSE(w.manager().isHandlingLifecycleEvent);
        // A second resume notification (focus comes back too) changes nothing more.
        const std::size_t events = w.queue().size();
        w.engine().Focus(true);
        EXPECT_EQ(w.queue().size(), events);
    }
}

TEST(AnalyticsSession, AppKilledWhilePausedIsClosedAtTheNextLaunchBeforeTheNewSessionStarts) {
    testing_support::TempDir dir, root;
    const std::filesystem::path data = dir.path(), system = root.path();
    // A real child process is used because killing it skips quit handling and destructors, leaving
    // on disk just what the pause had saved. The paths are captured by value.
    analytics_test::Child child([data, system](const analytics_test::Child::Voice& voice) {
        SdkWorld w(Launch().Data(data).System(system));
        w.engine().Frame(1.0 / 60);
        w.engine().clock.Advance(5s);
        w.engine().Pause(true);
        // Said only after the pause has been handled, so once the parent has read the id, the
        // pause record and the queue file are already written.
        voice.Say(w.SessionId());
    });
    ASSERT_TRUE(child.Started());
    const std::optional<std::string> killed = child.Next();
    // Comes before the assertions, so that a child which reported nothing is killed too.
    child.Kill();
    ASSERT_TRUE(killed.has_value());
    ASSERT_TRUE(IsSessionId(*killed)) << *killed;

    // Launched two hours later, so the source of the replayed end's time is visible: it must be
    // 08:15:47.031, the start at 42.031 plus the five seconds before the pause, and not a time
    // around 10:15.
    SdkWorld next(Launch().Data(data).System(system).At(analytics_test::SampleMoment() + 2h));
    // The old session's start was saved at the pause; then its replayed end, then the new start.
    ASSERT_EQ(next.Names(), (std::vector<std::string>{kStart, kEnd, kStart}));
    const OGA_EventModel& end = next.queue()[1];
    EXPECT_EQ(end.session_id, *killed);
    EXPECT_EQ(end.timestamp, "2025-03-01 08:15:47.031");
    EXPECT_NE(next.queue()[2].session_id, *killed);
    EXPECT_TRUE(next.Said("App was killed with active session. Closing previous session..."));
    EXPECT_TRUE(next.Said("Simulating session end for: " + *killed));
    EXPECT_TRUE(next.Said("✓ Previous session closed successfully."));
    // The pause record is consumed by the replay; if it stayed, the launch after this one would
    // close the same session again.
    for (const char* key : {"last_pause_time", "Last_session_id", "last_Timestamp"})
        EXPECT_FALSE(next.engine().prefs.HasKey(key)) << key;
    EXPECT_EQ(next.engine().prefs.GetInt("session_was_active", -1), 1) << "the new session is open";
}

TEST(AnalyticsSession, APauseRecordLeftByTheLastRunIsReplayedOnlyWhenItIsWholeAndTheSessionWasOpen) {
    struct Case {
        const char* name;
        int wasActive;
        const char* pauseTime;
        const char* sessionId;  // nullptr: not stored
        std::vector<std::string> names;
        std::vector<std::string> debug;  // lines expected among the SDK's
        const char* warning;             // nullptr: none
    };
    // A replay needs an open session, a pause time that parses, and a session id. A time without
    // milliseconds and the 30th of February both fail to parse and are dropped without a log line,
    // while a missing id is noticed only after closing has begun and therefore gives a warning.
    const Case cases[] = {
        {"open session",
         1,
         "2025-02-28 23:59:58.500",
         "old-session",
         {kEnd, kStart},
         {"App was killed with active session. Closing previous session...",
          "Simulating session end for: old-session", "Previous session closed successfully (simulated).",
          "✓ Previous session closed successfully."},
         nullptr},
        {"closed session",
         0,
         "2025-02-28 23:59:58.500",
         "old-session",
         {kStart},
         {"App was killed without active session."},
         nullptr},
        {"time that does not parse", 1, "2025-02-28 23:59:58", "old-session", {kStart}, {}, nullptr},
        {"a day that does not exist", 1, "2025-02-30 10:00:00.000", "old-session", {kStart}, {}, nullptr},
        {"no session id",
         1,
         "2025-02-28 23:59:58.500",
         nullptr,
         {kStart},
         {"App was killed with active session. Closing previous session..."},
         "Could not find saved session data to simulate end."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        StorePreviousRun(dir.path(), [&c](engine::Prefs& p) {
            p.SetInt("session_was_active", c.wasActive);
            p.SetString("last_pause_time", c.pauseTime);
            // Deliberately 12 ms later than the pause time, so the test can tell the two apart:
            // the replayed end must carry .512, not .500.
            p.SetString("last_Timestamp", "2025-02-28 23:59:58.512");
            if (c.sessionId) p.SetString("Last_session_id", c.sessionId);
        });
        SdkWorld w(Launch().Data(dir.path()));
        EXPECT_EQ(w.Names(), c.names);
        // Two names occur only in the open session case, which also has a session id, so the null
        // id of the last case never reaches the comparison.
        if (c.names.size() == 2) {
            EXPECT_EQ(w.queue()[0].session_id, c.sessionId);
            EXPECT_EQ(w.queue()[0].timestamp, "2025-02-28 23:59:58.512");
        }
        const std::vector<std::string> debug = w.Debug();
        for (const std::string& line : c.debug)
            EXPECT_NE(std::find(debug.begin(), debug.end(), line), debug.end()) << line;
        // For the unparsable times no line may mention a kill at all, which shows that the record
        // was dropped before the open or closed state was considered.
        if (c.debug.empty()) {
            for (const std::string& line : debug) EXPECT_EQ(line.find("killed"), std::string::npos) << line;
        }
        const auto warnings = w.SdkLines(engine::Log::Kind::Warning);
        EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
        // Holds for every case, replayed or not, so an unusable record is not met again at each
        // later launch.
        for (const char* key : {"last_pause_time", "Last_session_id", "last_Timestamp"})
            EXPECT_FALSE(w.engine().prefs.HasKey(key)) << key;
    }
}

// The second object carries a manager and both handlers, as a scene containing its own copy would.
// Had its manager begun a session before being removed, the queue would hold a second start or the
// current session id would have changed.
TEST(AnalyticsSession, ASecondManagerLeavesTheFirstsSessionAlone) {
    SdkWorld w{Launch()};
    const std::string session = w.SessionId();
    w.engine().RegisterScene("WithAnother", [](engine::Scene& s) {
        engine::GameObject& o = s.Create("OGA again");
        o.AddComponent<OGA_SDK_Manager>();
        o.AddComponent<OGA_ErrorHandler>();
        o.AddComponent<OGA_HealthHandler>();
    });
    w.engine().LoadScene("WithAnother");
    w.engine().Frame(1.0 / 60);
    w.engine().Frame(1.0 / 60);
    EXPECT_EQ(w.SessionId(), session);
    EXPECT_EQ(w.Names(), std::vector<std::string>{kStart});
    EXPECT_TRUE(w.manager().isSessionActive);
    EXPECT_EQ(w.engine().log.Count("couldn't be started"), 0) << "the doomed object's handlers start nothing";
}

TEST(AnalyticsSession, WithAutomaticHandlingOffOnlyTheManualCallsOpenAndCloseSessions) {
    testing_support::TempDir dir;
    // Turned off through the configuration step, so no session is opened at launch and the queue
    // starts out empty.
    SdkWorld w(
        Launch().Data(dir.path()).Configure([](OGA_SDK_Manager& m) { m.AutoSessionHandling = false; }));
    EXPECT_TRUE(w.queue().empty());
    OGA_Analytics::DesignEvent(w.engine(), "kept", 1);
    w.engine().Focus(false);
    w.engine().Pause(true);
    // Three times the ten minute limit, so any automatic handling still at work would end or start
    // a session at the resume.
    w.engine().clock.Advance(30min);
    w.engine().Pause(false);
    w.engine().Focus(true);
    // No pause moment is stored either, so the next launch finds nothing to replay for a session
    // that the game manages by itself.
    EXPECT_FALSE(w.engine().prefs.HasKey("last_pause_time"));
    EXPECT_FALSE(engine::files::Exists(w.manager().FilePath())) << "no save on pause";
    EXPECT_EQ(w.Names(), std::vector<std::string>{"design:kept"});

    OGA_Analytics::StartSession(w.engine());
    ASSERT_EQ(w.Names().back(), kStart);
    w.engine().Pause(true);
    w.engine().clock.Advance(30min);
    w.engine().Pause(false);
    EXPECT_TRUE(w.manager().isSessionActive) << "pauses do not end a manual session";
    OGA_Analytics::EndSession(w.engine());
    // The exact list shows that the manual calls added one start and one end, and that neither the
    // pauses nor the focus changes added anything.
    EXPECT_EQ(w.Names(), (std::vector<std::string>{"design:kept", kStart, kEnd}));

    w.engine().Quit();
    // Quitting stays out of the way too: the flag is not raised, no further end joins the three
    // events, and no file is written.
    EXPECT_FALSE(w.manager().isQuitting);
    EXPECT_EQ(w.queue().size(), 3u);
    EXPECT_FALSE(engine::files::Exists(w.manager().FilePath())) << "no save on quit";

    // With automatic handling on, the manager's own calls are no-ops.
    SdkWorld automatic{Launch()};
    automatic.manager().EndSession();
    EXPECT_TRUE(automatic.manager().isSessionActive);
}

TEST(AnalyticsSession, TheTenthEventFlushesAtOnceAndFewerWaitForTheFlushEveryTenSecondsOfGameTime) {
    {
        SdkWorld w{Launch()};  // the session's start is the first event
        // Eight events and the session's start make nine, one short of the batch of ten, so
        // nothing is sent yet.
        for (int i = 0; i < 8; ++i) OGA_Analytics::DesignEvent(w.engine(), "e", static_cast<float>(i));
        EXPECT_EQ(w.queue().size(), 9u);
        EXPECT_FALSE(w.manager().isSending);
        OGA_Analytics::DesignEvent(w.engine(), "tenth", 0);
        EXPECT_TRUE(w.manager().isSending) << "a batch send started";
        w.engine().Frame(1.0 / 60);
        EXPECT_EQ(w.queue().size(), 10u) << "nothing leaves the queue unsent";
    }
    {
        SdkWorld w{Launch()};
        int firstSend = -1;
        // The bound ends the loop if no send ever starts, and firstSend then stays -1 and fails
        // the check. A step of 0.125 is exact in binary, so 80 steps add up to exactly 10 without
        // rounding drift. The queue holds only the session's start, so the flush does not wait for
        // a full batch.
        for (int frame = 1; frame <= 100 && firstSend < 0; ++frame) {
            w.engine().Frame(0.125);
            if (w.manager().isSending) firstSend = frame;
        }
        EXPECT_EQ(firstSend, 80) << "10 s of game time in frames of 0.125 s";
    }
    {
        // Slowed game time slows the flush with it.
        SdkWorld w{Launch()};
        // At half speed each frame adds 0.0625 s of game time, and 10 / 0.0625 gives 160 frames. A
        // flush counted in real time would still start at frame 80.
        w.engine().time.timeScale = 0.5f;
        int firstSend = -1;
        for (int frame = 1; frame <= 200 && firstSend < 0; ++frame) {
            w.engine().Frame(0.125);
            if (w.manager().isSending) firstSend = frame;
        }
        EXPECT_EQ(firstSend, 160);
    }
}

TEST(AnalyticsSession, QuitEndsTheSessionSavesTheQueueAndStopsFlushing) {
    {
        testing_support::TempDir dir;
        SdkWorld w(Launch().Data(dir.path()));
        OGA_Analytics::DesignEvent(w.engine(), "last", 0);
        w.engine().Quit();
        EXPECT_TRUE(w.manager().isQuitting);
        EXPECT_FALSE(w.manager().isSessionActive);
        EXPECT_EQ(w.Names().back(), kEnd);
        EXPECT_TRUE(w.Said("App quit. Session closed. A new session will start on next launch."));
        EXPECT_EQ(w.engine().prefs.GetInt("session_was_active", -1), 0);
        // Reads the file back through the SDK's own parser. Equal sizes and an end in last place
        // show that the session was closed before the queue was saved; the other order would leave
        // the end out of the file.
        const auto saved = OGA_UtilitySDK::DeserializeList(*engine::files::ReadText(w.manager().FilePath()));
        ASSERT_EQ(saved.size(), w.queue().size());
        EXPECT_EQ(saved.back().event_name, kEnd);
        // Nothing asynchronous starts any more, not even at the tenth event.
        for (int i = 0; i < 12; ++i) OGA_Analytics::DesignEvent(w.engine(), "after", 0);
        w.Pass(30);
        EXPECT_FALSE(w.manager().isSending);
    }
    {
        SdkWorld w{Launch()};
        w.engine().Pause(true);
        // One second past the 600 second limit, so the session is already closed when the quit
        // arrives. Quitting then logs a different line and must not add a second end.
        w.Pass(601);
        w.engine().Quit();
        EXPECT_TRUE(w.Said("App quit. Session has already closed. A new session will start on next launch."));
        EXPECT_EQ(w.Named(kEnd).size(), 1u);
    }
}
