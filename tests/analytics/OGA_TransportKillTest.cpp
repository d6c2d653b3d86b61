// Kills of the app (SIGKILL of a forked child) at random moments of adding, saving and sending,
// against the real local server: nothing that was saved is lost, and nothing is stored twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "tests/analytics/ChildProcess.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/analytics/TransportWorld.h"
#include "tests/support/LocalAnalyticsServer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace analytics_test;
using testing_support::LocalAnalyticsServer;
using testing_support::TempDir;

// One run of the app on the data folder until it is killed: it adds events (a batch send
// starts at every tenth), runs frames in which batches go out and the queue is saved by the
// flush tick, saves, and pauses (the blocking drain) and resumes, in a seeded mix. It says
// "add <id>" once Add returned and "saved" once a save it asked for returned.
void RunUntilKilled(const LocalAnalyticsServer& server, const std::filesystem::path& dir, unsigned seed,
                    const Child::Voice& voice) {
    Launch launch = On(server);
    launch.Data(dir).WithoutHandlers();
    SdkWorld w(launch);
    auto& m = w.manager();
    m.logMode = OrvoGameAnalytics::LogMode::Off;
    std::mt19937 rng(seed);
    voice.Say("up");
    for (int step = 0; step < 100000; ++step) {
        switch (rng() % 6) {
            case 0:
            case 1: {
                const int n = 1 + static_cast<int>(rng() % 6);
                for (int i = 0; i < n; ++i) {
                    OrvoGameAnalytics::OGA_Analytics::DesignEvent(w.engine(), "kill:" + std::to_string(step),
                                                                  1);
                    voice.Say("add " + m.queue.back().event_id);
                }
                break;
            }
            case 2:
                m.SaveQueue();
                voice.Say("saved");
                break;
            case 3:
                w.engine().Pause(true);  // saves, then drains
                voice.Say("saved");
                w.engine().Pause(false);
                break;
            default:
                for (int f = 0; f < 20; ++f) {
                    if (w.engine().http().InFlight() > 0)
                        w.engine().http().WaitForActivity(std::chrono::milliseconds(2));
                    w.engine().FastForward(0.5, 0.5);
                }
                break;
        }
    }
}

TEST(AnalyticsTransportKills, EveryEventSavedBeforeAKillReachesTheServerOnceByItsId) {
    LocalAnalyticsServer server;
    TempDir dir;
    std::mt19937 rng(20261225);
    std::set<std::string> required;  // added before a save that returned
    std::set<std::string> added;     // every id a child said it added
    int killed = 0;
    // ./dev soak runs many more (QANDAN_TRANSPORT_KILLS).
    const char* asked = std::getenv("QANDAN_TRANSPORT_KILLS");
    const int kills = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 100;
    for (int run = 0; run < kills; ++run) {
        const unsigned seed = rng();
        Child child([&](const Child::Voice& voice) { RunUntilKilled(server, dir.path(), seed, voice); });
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.Next().value_or(""), "up");
        std::vector<std::string> pending;
        auto take = [&](const std::string& line) {
            if (line.rfind("add ", 0) == 0) {
                pending.push_back(line.substr(4));
                added.insert(line.substr(4));
            } else if (line == "saved") {
                required.insert(pending.begin(), pending.end());
                pending.clear();
            }
        };
        // Killed at a random moment of its work, from at once to about a tenth of a second in.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rng() % 120);
        while (std::chrono::steady_clock::now() < until)
            if (auto line = child.Next(std::chrono::milliseconds(1))) take(*line);
        child.Kill();
        ++killed;
        while (auto line = child.Next(std::chrono::milliseconds(0))) take(*line);
    }
    EXPECT_EQ(killed, kills);
    ASSERT_FALSE(required.empty());

    // A last, clean run sends what is left.
    {
        Launch launch = On(server);
        launch.Data(dir.path()).WithoutHandlers();
        SdkWorld w(launch);
        // The flush every ten seconds of game time, batch after batch.
        EXPECT_TRUE(Drive(
            w.engine(), [&] { return w.queue().empty() && !w.manager().isSending; }, 1.0, 36000, 60s));
    }
    std::map<std::string, int> stored;
    int duplicatesReceived = 0;
    for (const auto& ev : server.Events()) {
        if (ev["event_name"].get<std::string>().rfind("design:kill:", 0) != 0) continue;
        ++stored[ev["event_id"].get<std::string>()];
        duplicatesReceived += ev["copies"].get<int>() - 1;
    }
    for (const auto& id : required)
        EXPECT_EQ(stored.count(id), 1u) << id << " was saved before a kill and is lost";
    for (const auto& [id, count] : stored) {
        EXPECT_EQ(count, 1) << id;
        EXPECT_TRUE(added.count(id)) << id << " reached the server but was never added";
    }
    RecordProperty("required", static_cast<int>(required.size()));
    RecordProperty("duplicate_copies_received", duplicatesReceived);
}

}  // namespace
