// The transport against the real development server on loopback: authentication and its
// back-off, batches, 401s, the https-then-http fallback, the pause and quit drains.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Http.h"
#include "tests/analytics/SdkWorld.h"
#include "tests/analytics/TransportWorld.h"
#include "tests/support/LocalAnalyticsServer.h"
#include "tests/support/TestEngine.h"

namespace {

using namespace analytics_test;
using namespace std::chrono_literals;
using OrvoGameAnalytics::OGA_EventModel;
using OrvoGameAnalytics::OGA_SDK_Manager;
using testing_support::LocalAnalyticsServer;
using testing_support::TempDir;

// The waits between the six tries are 2, 4, 8, 16 and 32 s, and 64 s more pass before isSending
// clears: 126 s of the engine's clock. The batch must come through all of it unsent and unmoved.
TEST(AnalyticsTransport, ARefusedKeyIsTriedSixTimesWithWaitsOfTwoToSixtyFourSecondsAndTheQueueIsKept) {
    LocalAnalyticsServer server;
    SdkWorld w(On(server, true, "not-the-key"));
    Settle(w);
    EXPECT_TRUE(w.manager().jwtToken.empty());
    Traffic t;
    // Watching starts after the launch has settled, so the launch's own authentication is missing
    // from t but not from the server's record. That is why t holds six http tries and the server
    // seven.
    t.Watch(w.engine());
    const auto ids = Fill(w, 10);
    w.manager().Flush();
    ASSERT_TRUE(w.manager().isSending);
    double cleared = -1;
    ASSERT_TRUE(Drive(w.engine(), [&] {
        // Keeps the first moment at which isSending is false, on the same clock as the times in t,
        // so the last wait can be measured.
        if (!w.manager().isSending && cleared < 0) cleared = w.engine().time.time;
        return cleared >= 0;
    }));
    // Each authentication tries https (which this plain server cannot speak) and then http.
    const auto https = t.To("https://");
    const auto http = t.To("http://");
    ASSERT_EQ(https.size(), 6u);
    ASSERT_EQ(http.size(), 6u);
    // ldexp(1.0, i) is 2 to the power i: 2 s before the second try, 32 s before the sixth.
    for (std::size_t i = 1; i < https.size(); ++i)
        EXPECT_NEAR(https[i].at - https[i - 1].at, std::ldexp(1.0, static_cast<int>(i)), 0.2) << "wait " << i;
    // Measured from the last http try, because the wait begins when that one fails.
    EXPECT_NEAR(cleared - http.back().at, 64, 0.2) << "the sixth failure waits 64 s too";
    EXPECT_TRUE(t.To("api.php").empty()) << "no batch without a token";
    // Still at the head of the queue, behind which the handlers' reports have come meanwhile.
    auto queued = QueueIds(w);
    // Only the front of the queue is compared. The min keeps resize from padding a short queue
    // with empty ids; a short queue then fails on its length.
    queued.resize(std::min(queued.size(), ids.size()));
    EXPECT_EQ(queued, ids);
    EXPECT_EQ(server.RequestsTo("init").size(), 7u) << "the launch's own http try, then six";
    for (const auto& r : server.RequestsTo("init")) EXPECT_EQ(r["status"], 401);
}

TEST(AnalyticsTransport, A401OnABatchClearsTheTokenWaitsAuthenticatesAgainAndResendsTheSameBody) {
    TempDir dir;
    LocalAnalyticsServer server;
    Launch launch = On(server);
    launch.Data(dir.path());
    SdkWorld w(launch);
    Settle(w);
    const std::string firstToken = w.manager().jwtToken;
    ASSERT_FALSE(firstToken.empty());
    EXPECT_FALSE(w.manager().isHttps) << "https failed on the plain server; http worked";
    Traffic t;
    t.Watch(w.engine());
    // The forced 401 is used up by the first batch, so the resend gets the server's real answer.
    server.Control({{"reply", {{"count", 1}, {"status", 401}, {"endpoint", "api"}}}});
    const auto ids = Fill(w, 10);
    w.manager().Flush();
    ASSERT_TRUE(Drive(w.engine(), [&] { return !w.manager().isSending; }));

    const auto batches = t.To("api.php");
    ASSERT_EQ(batches.size(), 2u);
    // The body must not be built again for the retry: the server sees the same events under the
    // same ids both times.
    EXPECT_EQ(batches[0].body, batches[1].body) << "one compressed body for every try";
    // Authentication starts over with https although the launch had already fallen back to http,
    // hence two requests for one new token.
    EXPECT_EQ(t.To("init.php").size(), 2u) << "https, then http";
    EXPECT_GE(t.To("init.php").front().at - batches[0].at, 2.0 - 0.01) << "2 s after the 401";
    EXPECT_TRUE(w.Said("JWT Token expired. Clearing token and retrying..."));
    EXPECT_NE(w.manager().jwtToken, firstToken);
    const auto seen = server.RequestsTo("api");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]["status"], 401);
    EXPECT_EQ(seen[1]["status"], 200);
    // The hashes are the server's own, so the bodies also matched as they arrived and not just as
    // they were handed to the client.
    EXPECT_EQ(seen[0]["body_sha256"], seen[1]["body_sha256"]);
    EXPECT_TRUE(w.queue().empty());
    // An emptied queue removes its file instead of leaving one with no events, so a next launch
    // has nothing old to load.
    EXPECT_FALSE(engine::files::Exists(w.manager().FilePath())) << "the emptied queue's file is gone";
    const auto stored = StoredIds(server);
    for (const auto& id : ids) EXPECT_TRUE(stored.count(id)) << id;
    EXPECT_TRUE(w.Said("Batch sent successfully. "));
}

TEST(AnalyticsTransport, PlainHttpIsUsedAfterAFailedHttpsOnlyWhenInsecureTransportIsAllowed) {
    // The same launch and the same ten events run twice with only the permission changed, so any
    // difference in traffic comes from that setting.
    for (bool insecure : {true, false}) {
        SCOPED_TRACE(insecure ? "allowed" : "not allowed");
        LocalAnalyticsServer server;
        SdkWorld w(On(server, insecure));
        Traffic t;
        // Set before Settle here, so that the launch's own authentication is also held to https
        // when http is not allowed.
        t.Watch(w.engine());
        Settle(w);
        const auto ids = Fill(w, 10);
        w.manager().Flush();
        ASSERT_TRUE(Drive(w.engine(), [&] { return !w.manager().isSending; }));
        if (insecure) {
            EXPECT_FALSE(w.manager().isHttps);
            EXPECT_TRUE(w.Said("Authenticated successfully. Token received."));
            // Ten events fill exactly one batch.
            ASSERT_EQ(t.To("api.php").size(), 1u);
            EXPECT_EQ(t.To("api.php")[0].url,
                      "http://" + server.Host() + "/gameanalytics/sdk-serverside-apis/api.php");
            EXPECT_EQ(StoredIds(server).size(), 10u);
        } else {
            EXPECT_TRUE(w.manager().isHttps);
            EXPECT_TRUE(w.manager().jwtToken.empty());
            // rfind from position 0 matches only at the start, so this asks that each URL begins
            // with https.
            for (const auto& s : t.sent) EXPECT_EQ(s.url.rfind("https://", 0), 0u) << s.url;
            EXPECT_TRUE(server.RequestsTo("init").empty());
            auto queued = QueueIds(w);
            queued.resize(std::min(queued.size(), ids.size()));
            EXPECT_EQ(queued, ids);
            const auto warnings = w.SdkLines(engine::Log::Kind::Warning);
            ASSERT_FALSE(warnings.empty());
            EXPECT_NE(warnings.front().find("allowInsecureTransport is off"), std::string::npos)
                << warnings.front();
        }
        // The key goes in a header and never into a line of the log.
        for (const auto& line : w.engine().log.Recent())
            EXPECT_EQ(line.message.find(server.Key()), std::string::npos);
    }
    {
        // Configured for http with the setting off: the drains refuse too.
        LocalAnalyticsServer server;
        // allowInsecureTransport is not set here and keeps its default, which is off. The manager
        // thus has a reachable server and a valid key, and the permission alone stands in the way.
        SdkWorld w(Launch().WithoutHandlers().Configure(
            [host = server.Host(), key = server.Key()](OGA_SDK_Manager& m) {
                m.serverHost = host;
                m.apiKey = key;
                m.isHttps = false;
                m.logMode = OrvoGameAnalytics::LogMode::Debug;
            }));
        Settle(w);
        Fill(w, 3);
        // Set again because an authentication starts with https and may have changed the flag
        // during the launch. The drain must meet the http setting itself.
        w.manager().isHttps = false;
        w.manager().TryFlushQueueOnPause();
        EXPECT_EQ(w.queue().size(), 3u);
        EXPECT_TRUE(server.RequestsTo("api").empty());
    }
}

TEST(AnalyticsTransport, PausingDrainsTwentyFiveEventsAsTenTenAndFiveRewritingTheFileAfterEach) {
    TempDir dir;
    LocalAnalyticsServer server;
    Launch launch = On(server);
    launch.Data(dir.path()).WithoutHandlers();
    SdkWorld w(launch);
    Settle(w);
    w.manager().jwtToken.clear();  // the drain authenticates on its own first
    const auto ids = Fill(w, 25);
    Traffic t;
    t.Watch(w.engine());
    std::vector<std::size_t> inFileAtEachBatch;
    // For each batch this counts the events in the file at the moment of sending. The first sees
    // all 25, saved before the drain began; the next two see 15 and 5, so the file was rewritten
    // between batches. A kill in the middle of the drain would leave at most one delivered batch
    // to be sent again.
    w.engine().http().SetObserver([&](const engine::HttpRequest& r, bool blocking) {
        t.sent.push_back({r.url, r.body, r.headers, w.engine().time.time, blocking});
        if (r.url.find("api.php") != std::string::npos)
            inFileAtEachBatch.push_back(EventsInFile(w.manager().FilePath()));
    });
    w.engine().Pause(true);
    EXPECT_TRUE(w.queue().empty());
    EXPECT_FALSE(w.manager().isSending);
    EXPECT_EQ(inFileAtEachBatch, (std::vector<std::size_t>{25, 15, 5}))
        << "saved before, and after each batch";
    EXPECT_FALSE(engine::files::Exists(w.manager().FilePath()));
    for (const auto& s : t.sent) EXPECT_TRUE(s.blocking);
    // One request and not two: the drain goes straight to http, the scheme the launch had fallen
    // back to.
    ASSERT_EQ(t.To("init.php").size(), 1u);
    const auto stored = server.Events();
    ASSERT_EQ(stored.size(), 25u);
    // The server holds the events in the order they were added, across the borders between
    // batches.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(stored[i]["event_id"], ids[i]);
    EXPECT_EQ(server.RequestsTo("api").size(), 3u);
}

TEST(AnalyticsTransport, TheDrainsStopAtTheirPassCountsOrTimeBudgetsAndSaveTheRest) {
    struct Case {
        const char* name;
        bool quit;
        int events;
        int slowMs;      // every batch answered this late
        int maxBatches;  // at most
        int minBatches;  // at least
    };
    // A fast pause sends 5 x 10 = 50 of 60 events and leaves 10; a fast quit sends 50 x 10 = 500
    // of 600. With 700 ms replies, batches start at about 0, 700 and 1400 ms, and at 2100 ms the
    // 2000 ms are spent, so three at most. With 1600 ms replies the fourth starts at about 4800 ms
    // and ends past 6000. The slow cases ask for just one batch at least, as a busy machine may
    // manage fewer.
    const Case cases[] = {
        {"pause, fast server: five passes", false, 60, 0, 5, 5},
        {"pause, slow server: the 2000 ms budget", false, 60, 700, 3, 1},
        {"quit, fast server: fifty passes", true, 600, 0, 50, 50},
        {"quit, slow server: the 6000 ms budget", true, 600, 1600, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LocalAnalyticsServer server;
        Launch launch = On(server);
        launch.Data(dir.path()).WithoutHandlers();
        SdkWorld w(launch);
        Settle(w);
        Fill(w, c.events);
        // The count of 1000 is far above the batches of any case, so no reply comes early.
        if (c.slowMs) server.Control({{"slow", {{"count", 1000}, {"ms", c.slowMs}, {"endpoint", "api"}}}});
        if (c.quit) {
            w.engine().Quit();
        } else {
            w.engine().Pause(true);
        }
        const int batches = static_cast<int>(server.RequestsTo("api").size());
        EXPECT_LE(batches, c.maxBatches);
        EXPECT_GE(batches, c.minBatches);
        // Every batch is full, because each case queues more events than its drain can send.
        const std::size_t sent = static_cast<std::size_t>(batches) * 10;
        // The quit ends the session, which queues its end behind the rest.
        const std::size_t left = static_cast<std::size_t>(c.events) - sent + (c.quit ? 1 : 0);
        EXPECT_EQ(w.queue().size(), left);
        EXPECT_EQ(EventsInFile(w.manager().FilePath()), left) << "the rest is saved";
        EXPECT_EQ(server.Events().size(), sent);
        EXPECT_FALSE(w.manager().isSending);
    }
}

// Each case spoils a single reply. A second try in the same drain would succeed and empty the
// queue, so the unchanged queue also shows that the drain stops at its first failure.
TEST(AnalyticsTransport, EverySynchronousReplyButTwoHundredIsAFailureThatKeepsTheBatch) {
    struct Case {
        const char* name;
        nlohmann::json control;
        std::string line;  // the warning, in full or its start
        bool tokenCleared;
    };
    const Case cases[] = {
        {"204",
         {{"reply", {{"count", 1}, {"status", 204}, {"endpoint", "api"}}}},
         "Sync batch failed. Status: NoContent | Response: ",
         false},
        {"401 in a pause drain",
         {{"reply", {{"count", 1}, {"status", 401}, {"endpoint", "api"}}}},
         "JWT expired during quit flush. Token cleared. Response: {\"message\":\"forced "
         "reply\",\"status\":\"error\"}",
         true},
        {"500",
         {{"reply", {{"count", 1}, {"status", 500}, {"endpoint", "api"}}}},
         "Sync flush web error: The remote server returned an error: (500) InternalServerError. | Status: "
         "InternalServerError | Response: {\"message\":\"forced reply\",\"status\":\"error\"}",
         false},
        {"no reply",
         {{"no_reply", {{"count", 1}, {"endpoint", "api"}}}},
         "Sync flush web error: no reply within the time limit",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        LocalAnalyticsServer server;
        Launch launch = On(server);
        launch.Data(dir.path()).WithoutHandlers();
        SdkWorld w(launch);
        Settle(w);
        ASSERT_FALSE(w.manager().jwtToken.empty());
        // Five events make one batch, so one spoiled reply touches them all.
        const auto ids = Fill(w, 5);
        server.Control(c.control);
        w.engine().Pause(true);
        EXPECT_EQ(QueueIds(w), ids);
        EXPECT_EQ(EventsInFile(w.manager().FilePath()), 5u);
        // Only the 401 says that the token is no good. After the other failures it is kept, and
        // the next send need not authenticate first.
        EXPECT_EQ(w.manager().jwtToken.empty(), c.tokenCleared);
        const auto warnings = w.SdkLines(engine::Log::Kind::Warning);
        // A single warning for the one failed batch, with nothing logged for a further try.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0], c.line);
        EXPECT_TRUE(server.Events().empty());
    }
}

TEST(AnalyticsTransport, EventsAddedWhileABatchIsInFlightStayQueuedBehindIt) {
    LocalAnalyticsServer server;
    SdkWorld w(On(server));
    Settle(w);
    // The late reply holds the batch in flight long enough for the three events to be added behind
    // it.
    server.Control({{"slow", {{"count", 1}, {"ms", 300}, {"endpoint", "api"}}}});
    const auto batch = Fill(w, 10);
    w.manager().Flush();
    // The events must come after the batch was taken from the queue's head, so the test waits
    // until the request is really under way.
    ASSERT_TRUE(Drive(w.engine(), [&] { return w.engine().http().InFlight() > 0; }));
    std::vector<std::string> later;
    for (int i = 0; i < 3; ++i) {
        OrvoGameAnalytics::OGA_Analytics::DesignEvent(w.engine(), "later" + std::to_string(i), 1);
        later.push_back(w.queue().back().event_id);
    }
    ASSERT_TRUE(Drive(w.engine(), [&] { return !w.manager().isSending; }));
    // A success removes the ten that were sent and not whatever the queue holds by then. Clearing
    // the whole queue would lose these three.
    EXPECT_EQ(QueueIds(w), later);
    EXPECT_EQ(StoredIds(server), std::set<std::string>(batch.begin(), batch.end()));
}

TEST(AnalyticsTransport, FlushAfterQuitHasBegunSendsNothing) {
    LocalAnalyticsServer server;
    SdkWorld w(On(server));
    Settle(w);
    // The quit drain has to fail, or the queue would be empty and nothing would show that events
    // were still waiting.
    server.Control({{"reply", {{"count", 1}, {"status", 500}, {"endpoint", "api"}}}});
    Fill(w, 3);
    w.engine().Quit();  // the quit drain fails on the 500 and keeps the events
    ASSERT_FALSE(w.queue().empty());
    // Started counts requests that were begun, so one that had already finished by the end would
    // still show.
    const std::uint64_t before = w.engine().http().Started();
    // Ten events are enough to start a send by themselves, so both that path and the explicit
    // Flush are tried.
    Fill(w, 10);
    w.manager().Flush();
    EXPECT_FALSE(w.manager().isSending);
    // The predicate is never true, so the engine runs to the limit and a delayed or periodic send
    // would have time to appear.
    Drive(
        w.engine(), [] { return false; }, 0.5, 30);
    EXPECT_EQ(w.engine().http().Started(), before);
}

TEST(AnalyticsTransport, EveryControlCharacterBelowSpaceCrossesTheFileAndTheWireAsWritten) {
    TempDir dir;
    LocalAnalyticsServer server;
    std::string text;
    // The loop starts at 0, a character that would end a C string. Building the text with
    // push_back keeps it, and the file and the request must keep it too.
    for (int c = 0; c < 0x20; ++c) text.push_back(static_cast<char>(c));
    text += "پایان";
    std::string id;
    {
        // The first run queues the event and saves it; it sends nothing.
        SdkWorld w(Launch().Data(dir.path()).WithoutHandlers());
        OrvoGameAnalytics::OGA_Parameters p;
        p.Set("text", OrvoGameAnalytics::OGA_Value(text));
        OGA_EventModel ev = OrvoGameAnalytics::OGA_EventFactory::Create(w.engine(), "design:controls", p);
        id = ev.event_id;
        // Added as a ready event, so that its id is known and can be looked for after the restart
        // and on the server.
        w.manager().Add(ev);
        w.manager().SaveQueue();
    }
    // The second run loads it from the file and its pause drain sends it.
    Launch launch = On(server);
    launch.Data(dir.path()).WithoutHandlers();
    SdkWorld w(launch);
    ASSERT_TRUE(Drive(w.engine(), [&] { return !w.manager().isAuthenticating; }));
    // Exactly one copy with the old id: loading the file neither drops the event, doubles it nor
    // gives it a new id.
    ASSERT_EQ(w.Named("design:controls").size(), 1u);
    EXPECT_EQ(w.Named("design:controls")[0].event_id, id);
    w.engine().Pause(true);
    EXPECT_TRUE(w.queue().empty());
    nlohmann::json stored;
    for (const auto& ev : server.Events())
        if (ev["event_id"] == id) stored = ev;
    ASSERT_TRUE(stored.is_object()) << "the event reached the server";
    // Compared after the server has parsed the JSON, so an escape written wrongly on the way would
    // change the text or stop the event from being stored.
    EXPECT_EQ(stored["parameters"]["text"].get<std::string>(), text);
}

}  // namespace

namespace {

TEST(AnalyticsTransport, TheShippedManagerHasNoServerNoKeyAndMakesNoRequest) {
    analytics_test::AnalyticsWorld w = analytics_test::AnalyticsWorld::Game();
    auto& m = w.manager();
    EXPECT_TRUE(m.serverHost.empty());
    EXPECT_FALSE(m.apiKey.has_value());
    EXPECT_FALSE(m.allowInsecureTransport);
    EXPECT_TRUE(m.isHttps);
    // Twelve passes the ten at which a batch send would start.
    for (int i = 0; i < 12; ++i) OrvoGameAnalytics::OGA_Analytics::DesignEvent(w.engine(), "offline", 1);
    // 400 steps of 0.5 s are 200 s of game time, room for many periodic flushes.
    for (int i = 0; i < 400; ++i) w.engine().FastForward(0.5, 0.5);
    w.engine().Pause(true);
    w.engine().Quit();
    EXPECT_FALSE(w.engine().HasHttp()) << "no request, not even a client";
    // At least twelve, because events of the session itself may be queued as well.
    EXPECT_GE(w.queue().size(), 12u) << "the events wait in the queue";
    // Having no server is a normal state for the shipped game and must not fill the log with
    // warnings or errors.
    for (const auto& line : w.engine().log.Recent())
        EXPECT_EQ(line.kind == engine::Log::Kind::Warning || line.kind == engine::Log::Kind::Error, false) << line.message;
}

TEST(AnalyticsTransport, LoopbackHostsAreTold) {
    for (const char* host : {"localhost", "localhost:8765", "127.0.0.1", "127.0.0.1:80", "127.255.3.4:1", "[::1]:8765", "::1"})
        EXPECT_TRUE(OrvoGameAnalytics::OGA_SDK_Manager::IsLoopbackHost(host)) << host;
    // Mostly near misses, which a plain prefix test would let through: a longer name beginning
    // with localhost, three or five number groups, 256 as a group, a letter after the last digit.
    // The empty host is not loopback either.
    for (const char* host : {"", "example.org", "128.0.0.1", "127.0.0", "127.0.0.1.5", "127.0.0.256", "10.0.0.1:80",
                             "localhost.example.org", "[::2]:80", "127.0.0.1x"})
        EXPECT_FALSE(OrvoGameAnalytics::OGA_SDK_Manager::IsLoopbackHost(host)) << host;
}

}  // namespace
