// The whole game pointed at the local server with the command line's options: the first
// level played and won from the intro, and the server holding what the level raised.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "analytics/OGA_SDK_Manager.h"
#include "analytics/published/PublishedSink.h"
#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"
#include "tests/support/LocalAnalyticsServer.h"
#include "tests/support/PlayLevel.h"
#include "tests/support/StartedGame.h"
#include "tests/support/TestEngine.h"

namespace {

using testing_support::LocalAnalyticsServer;

// The game is launched through its command line, so the host and the key file reach the manager
// the way they would in a real start. The server must outlive the game: the test declares it
// first, so it is destroyed last.
class PointedGame : public testing_support::StartedGame {
  public:
    explicit PointedGame(const LocalAnalyticsServer& server)
        : StartedGame({"--analytics-host", server.Host(), "--analytics-key-file", server.KeyFile().string()}) {}
    // Frames of 1/60 s; the sockets get a moment while a request is in flight.
    void Step() override {
        // Game time moves 1/60 s a frame whatever the sockets do. Without this short real wait,
        // simulated seconds could run out before a reply over loopback arrives.
        if (e().HasHttp() && e().http().InFlight() > 0)
            e().http().WaitForActivity(std::chrono::milliseconds(1));
        e().Frame(1.0 / 60);
    }
    game::MyGrid* Grid() { return e().FindObjectOfType<game::MyGrid>(true); }
};

TEST(AnalyticsEndToEnd, AWonFirstLevelReachesTheServerWithItsProgressionResourceAndDesignEvents) {
    LocalAnalyticsServer server;
    PointedGame g(server);
    auto* m = OrvoGameAnalytics::OGA_SDK_Manager::Instance(g.e());
    ASSERT_NE(m, nullptr);
    // Checked before any play, so that a failure here points at the options and not at the
    // sending.
    EXPECT_EQ(m->serverHost, server.Host());
    EXPECT_TRUE(m->allowInsecureTransport) << "the server is on loopback";

    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "MainPage"; }, 5));
    ASSERT_TRUE(g.Tap("Canvas/General/LevelButton"));
    ASSERT_TRUE(g.RunUntil([&] { return g.At("Canvas/IntroUI/IntroWindow")->activeInHierarchy(); }, 3));
    // The predicate is never true, so this simply runs the game up to the limit, and the false
    // result is expected.
    g.RunUntil([] { return false; }, 1);
    ASSERT_TRUE(g.Tap("Canvas/IntroUI/IntroWindow/PlayButton"));
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "Match3"; }, 5));
    // One more frame after the scene's name changes, before the grid is looked up.
    g.Step();
    game::LevelManager* level = g.Grid()->levelManager();
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(testing_support::PlayLevelToAWin(g.e(), [&] { g.Step(); })) << "level 1 was not won as its tutorial and the hint show";
    ASSERT_TRUE(g.RunUntil([&] { return g.At("Canvas/CompleteLevel/Counter3")->activeSelf(); }, 10));
    ASSERT_TRUE(g.Tap("Canvas/CompleteLevel/CollectButton"));
    ASSERT_TRUE(g.RunUntil([&] { return g.Scene() == "MainPage"; }, 5));
    // The periodic flush sends what it can; the quit drains the rest.
    g.RunUntil([&] { return m->queue.empty(); }, 30);
    // The wait above is not asserted because the quit queues the session's end itself. Only after
    // Quit must the queue be empty.
    g.e().Quit();
    EXPECT_TRUE(m->queue.empty());

    const nlohmann::json stored = server.Events();
    // Gives the first stored event of that name, or a null json, so callers check is_object before
    // they read its parameters.
    auto find = [&](const std::string& name) -> nlohmann::json {
        for (const auto& ev : stored)
            if (ev["event_name"] == name) return ev;
        return nullptr;
    };
    // What the level pays depends on how it was played, so the expected amount comes from the
    // saved balance. With 120 coins the event must be resource:Source:Coin:120. Amount and balance
    // agree only because the run starts with no coins.
    const int coins = g.e().prefs.GetInt(game::PrefKeys::Coins, -1);
    ASSERT_GT(coins, 0);
    std::vector<std::string> levelEvents;
    // Session and design events are left out, so the exact list below does not depend on where
    // they fall.
    for (const auto& ev : stored) {
        const std::string name = ev["event_name"];
        if (name.rfind("resource:", 0) == 0 || name.rfind("progression:", 0) == 0)
            levelEvents.push_back(name);
    }
    // Comparing whole vectors checks the order and the count too: a repeated or extra resource or
    // progression event fails.
    EXPECT_EQ(levelEvents,
              (std::vector<std::string>{"resource:Source:Live:5", "progression:Start:Level1",
                                        "resource:Source:Coin:" + std::to_string(coins),
                                        "resource:Source:Star:1", "progression:Complete:Level1"}));

    // Each of the published SDK's twins has the same flow, currency, amount, type and id, and
    // the maker's carries the balance after the change.
    int checked = 0;
    for (const auto& p : published::PublishedSink::Of(g.e()).events()) {
        using Kind = published::PublishedEvent::Kind;
        if (p.kind == Kind::Resource) {
            // The closing colon keeps a currency from matching a longer name that begins with it.
            // The amount stays out of the prefix. The list above has shown that each currency
            // occurs once, so taking the last match is enough.
            const std::string prefix = std::string("resource:Source:") + p.currency + ":";
            nlohmann::json ev;
            for (const auto& s : stored)
                if (s["event_name"].get<std::string>().rfind(prefix, 0) == 0) ev = s;
            ASSERT_TRUE(ev.is_object()) << prefix;
            EXPECT_EQ(ev["parameters"]["itemType"], p.itemType) << prefix;
            EXPECT_EQ(ev["parameters"]["itemId"], p.itemId) << prefix;
            if (p.currency == "Coin") {
                EXPECT_EQ(ev["parameters"]["totalAmount"].get<double>(), coins);
            }
            ++checked;
        } else if (p.kind == Kind::Progression) {
            const std::string name =
                "progression:" +
                std::string(p.progressionStatus == published::ProgressionStatus::Start ? "Start"
                                                                                       : "Complete") +
                ":" + p.progression01;
            const auto ev = find(name);
            ASSERT_TRUE(ev.is_object()) << name;
            EXPECT_TRUE(ev["parameters"].contains("score")) << name;
            ++checked;
        } else if (p.kind == Kind::Design) {
            const auto ev = find("design:" + p.eventId);
            ASSERT_TRUE(ev.is_object()) << p.eventId;
            // A published event without a value expects a stored value of 0.
            EXPECT_EQ(ev["parameters"]["value"].get<double>(), p.value.value_or(0)) << p.eventId;
            ++checked;
        }
    }
    // Keeps the loop from passing on an empty sink. Five is the number of resource and progression
    // events listed above.
    EXPECT_GE(checked, 5);
    EXPECT_TRUE(find("session_start").is_object());
    EXPECT_TRUE(find("session_end").is_object());
    // Every event of the run is stored once, whatever was sent twice.
    std::set<std::string> ids;
    // insert gives false for an id already in the set, so a second row with the same id fails.
    for (const auto& ev : stored) EXPECT_TRUE(ids.insert(ev["event_id"].get<std::string>()).second);
}

}  // namespace
