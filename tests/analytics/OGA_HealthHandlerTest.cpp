/*
 * Checks the "health" events, which report average and lowest frame rate, battery state and the
 * length of the interval. Frames add to frameCount, timeAccumulator and minFpsInInterval until 60
 * seconds have passed, the game pauses or the session ends; the counters then start over. Some
 * tests run real frames through the engine, while others set the counters by hand and call
 * SendHealthReport directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/support/TestEngine.h"

using namespace OrvoGameAnalytics;
using analytics_test::Launch;
using analytics_test::SdkWorld;

namespace {

// One health event as plain values. The float members are compared exactly, which works because
// the rates are reported as rounded whole numbers.
struct Health {
    float average, minimum;
    int battery;
    std::string status;
    int interval;
    bool operator==(const Health&) const = default;
};

void PrintTo(const Health& h, std::ostream* os) {
    *os << "avg " << h.average << " min " << h.minimum << " battery " << h.battery << " " << h.status
        << " over " << h.interval << " s";
}

std::vector<Health> HealthEvents(SdkWorld& w) {
    std::vector<Health> out;
    for (const auto& ev : w.queue())
        if (ev.event_name == "health")
            out.push_back({*ev.parameters.Find("average_fps")->As<float>(),
                           *ev.parameters.Find("min_fps")->As<float>(),
                           *ev.parameters.Find("battery_level_percent")->As<std::int32_t>(),
                           *ev.parameters.Find("battery_status")->As<std::string>(),
                           *ev.parameters.Find("interval_seconds")->As<std::int32_t>()});
    return out;
}

// Creates the missing directories and ends the text with a newline, as the system's own power
// supply files do.
void Put(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

}  // namespace

TEST(AnalyticsHealth, SixHundredFramesInSixtySecondsReportTenFramesPerSecondByThemselves) {
    SdkWorld w{Launch()};
    // 599 frames of 0.1 s make 59.9 s, just short of a report.
    for (int i = 0; i < 599; ++i) w.engine().Frame(0.1);
    EXPECT_TRUE(HealthEvents(w).empty());
    // Sixty seconds of real time in float steps of 0.1 may fall a hair short; a frame more
    // reaches them.
    for (int i = 0; i < 3 && HealthEvents(w).empty(); ++i) w.engine().Frame(0.1);
    // 600 frames over 60 s give 10 per second. No battery is set up for this world, which is
    // expected to read as -1 and "Unknown".
    EXPECT_EQ(HealthEvents(w), (std::vector<Health>{{10, 10, -1, "Unknown", 60}}));
    EXPECT_EQ(w.health().frameCount, 0);
    EXPECT_EQ(w.health().timeAccumulator, 0.0f);
    EXPECT_EQ(w.health().minFpsInInterval, OGA_HealthHandler::kNoneSeen);
}

TEST(AnalyticsHealth, AveragesAndLowsAreRoundedHalfToEven) {
    struct Case {
        int frames;
        float seconds;
        float lowest;  // kNoneSeen: no frame had game time
        Health reported;
    };
    const float none = OGA_HealthHandler::kNoneSeen;
    // The average uses the unrounded time: 50 frames / 2.5 s = 20, where dividing by the reported
    // interval of 2 would give 25. With no lowest rate seen, the average stands in for it.
    const Case cases[] = {
        {25, 2.0f, none, {12, 12, -1, "Unknown", 2}},   // 12.5
        {27, 2.0f, none, {14, 14, -1, "Unknown", 2}},   // 13.5
        {27, 2.0f, 9.5f, {14, 10, -1, "Unknown", 2}},   // the low 9.5 to 10
        {27, 2.0f, 30.0f, {14, 14, -1, "Unknown", 2}},  // never above the average
        {50, 2.5f, none, {20, 20, -1, "Unknown", 2}},   // 2.5 s to 2
        {70, 3.5f, none, {20, 20, -1, "Unknown", 4}},   // 3.5 s to 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames in " + std::to_string(c.seconds) + " s");
        SdkWorld w{Launch()};
        OGA_HealthHandler& h = w.health();
        // The counters are set and reported without a frame in between, since a frame would add to
        // them.
        h.frameCount = c.frames;
        h.timeAccumulator = c.seconds;
        h.minFpsInInterval = c.lowest;
        h.SendHealthReport();
        EXPECT_EQ(HealthEvents(w), std::vector<Health>{c.reported});
    }
}

TEST(AnalyticsHealth, TheLowestRateComesFromGameTimeAndTheAverageFromRealTime) {
    SdkWorld w{Launch()};
    w.engine().time.timeScale = 2;  // every frame of 0.1 s real is 0.2 s of game: 5 per second
    for (int i = 0; i < 20; ++i) w.engine().Frame(0.1);
    // 20 frames in 2 s of real time average 10, while the lowest rate is 1 / 0.2 = 5.
    w.health().SendHealthReport();
    EXPECT_EQ(HealthEvents(w), (std::vector<Health>{{10, 5, -1, "Unknown", 2}}));
}

TEST(AnalyticsHealth, ThreeFramesAtAPauseSendNothingAndResetTheCounters) {
    SdkWorld w{Launch()};
    // Three frames are too few for a report, though they cover 1.5 s; ten frames in the next test
    // are enough.
    for (int i = 0; i < 3; ++i) w.engine().Frame(0.5);
    w.engine().Pause(true);
    EXPECT_TRUE(HealthEvents(w).empty());
    EXPECT_EQ(w.health().frameCount, 0);
    EXPECT_EQ(w.health().timeAccumulator, 0.0f);
    EXPECT_TRUE(w.health().isPaused);
}

TEST(AnalyticsHealth, APauseReportsAndPausesCountingWhichOnlyTheNextSessionResumes) {
    SdkWorld w{Launch()};
    for (int i = 0; i < 10; ++i) w.engine().Frame(0.1);
    w.engine().Pause(true);
    ASSERT_EQ(HealthEvents(w).size(), 1u);
    w.Pass(60, 0.1);
    w.engine().Pause(false);  // in time: the session goes on, counting stays paused
    // Two full intervals pass, so a handler that had resumed counting would have reported by now.
    w.Pass(120, 0.1);
    EXPECT_EQ(HealthEvents(w).size(), 1u);
    EXPECT_EQ(w.health().frameCount, 0);

    w.manager().InternalEndSession();  // already paused: no report
    EXPECT_EQ(HealthEvents(w).size(), 1u);
    w.manager().InternalStartSession();
    EXPECT_FALSE(w.health().isPaused);
    // Ten frames give the session's end something to report, unlike the end above, where counting
    // was still paused.
    for (int i = 0; i < 10; ++i) w.engine().Frame(0.1);
    w.manager().InternalEndSession();  // counting: a report, then paused
    EXPECT_EQ(HealthEvents(w).size(), 2u);
    EXPECT_TRUE(w.health().isPaused);
}

TEST(AnalyticsHealth, TheBatteryIsReadFromTheSystemEachReport) {
    testing_support::TempDir root;
    const auto bat = root.path() / "sys/class/power_supply/BAT0";
    Put(bat / "type", "Battery");
    Put(bat / "capacity", "55");
    Put(bat / "status", "Discharging");
    // A second power supply that is not a battery; the reader has to pass it over.
    Put(root.path() / "sys/class/power_supply/AC/type", "Mains");
    SdkWorld w(Launch().System(root.path()));
    w.health().frameCount = 10;
    w.health().timeAccumulator = 1;
    w.health().SendHealthReport();
    Put(bat / "capacity", "100");
    Put(bat / "status", "Full");
    // The first report reset the counters, so they are filled again; otherwise there would be
    // nothing to send.
    w.health().frameCount = 10;
    w.health().timeAccumulator = 1;
    w.health().SendHealthReport();
    const auto reported = HealthEvents(w);
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].battery, 55);
    EXPECT_EQ(reported[0].status, "Discharging");
    EXPECT_EQ(reported[1].battery, 100);
    EXPECT_EQ(reported[1].status, "Full");
}
