// The development analytics server: its reader of batches, its tokens, and its answers on the
// wire (run as the real program on loopback).
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/Http.h"
#include "tests/support/LocalAnalyticsServer.h"
#include "tools/analytics-server/Ingest.h"

namespace {

using namespace analytics_server;
using testing_support::LocalAnalyticsServer;

// Packs text the way the api endpoint expects it. Adding 16 to the window bits makes zlib write a
// gzip header and trailer instead of its own wrapper. The buffer starts at deflateBound's worst
// case plus some room, so a single deflate call with Z_FINISH can complete the stream, and
// total_out then cuts the buffer to the bytes really written.
std::string Gzip(const std::string& text) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Builds a batch document holding one event. Both arguments are pasted in as they are, without
// escaping, so params has to be JSON text already; that lets a test pass text a JSON library would
// refuse to write.
std::string OneEvent(const std::string& id, const std::string& params = R"({"value":1})") {
    return R"({"events":[{"event_id":")" + id +
           R"(","event_name":"design:x","player_id":"p","session_id":"s","timestamp":"2025-03-01 08:15:42.031","parameters":)" +
           params + "}]}";
}

TEST(AnalyticsServerReader, TakesTheGamesDocumentWithRawControlCharactersAndRefusesAnythingElseMalformed) {
    std::string raw = "\"";
    // Puts 29 of the 32 control characters, NUL among them, into the string literal unescaped,
    // which standard JSON forbids. Newline, carriage return and tab are left out here and follow
    // below as ordinary escapes, next to an escaped quote, an escaped backslash and non-ASCII
    // text.
    for (int c = 0; c < 0x20; ++c)
        if (c != '\n' && c != '\r' && c != '\t') raw.push_back(static_cast<char>(c));
    raw += "\\n\\r\\t\\\"\\\\ پایان\"";
    std::string why;
    auto events =
        ParseEventList(OneEvent("a1", "{\"text\":" + raw + ",\"n\":2.5,\"b\":true,\"z\":null}"), why);
    ASSERT_TRUE(events) << why;
    ASSERT_EQ(events->size(), 1u);
    EXPECT_EQ((*events)[0].event_id, "a1");
    // Stored as plain JSON: every control character escaped, so any reader takes it.
    const auto params = nlohmann::json::parse((*events)[0].parameters);
    // The value after decoding: the same 29 characters, then what the escapes stand for. The NUL
    // at the front is why this is built with push_back and not from a C string.
    std::string expected;
    for (int c = 0; c < 0x20; ++c)
        if (c != '\n' && c != '\r' && c != '\t') expected.push_back(static_cast<char>(c));
    expected += "\n\r\t\"\\ پایان";
    EXPECT_EQ(params["text"], expected);
    EXPECT_EQ(params["n"], 2.5);
    // A batch without events is still a valid one: the result holds a value, an empty list, unlike
    // the refusals below.
    EXPECT_TRUE(ParseEventList(R"({"events":[]})", why));

    // In order: no text, a cut document, events that is no array, an event without fields, an
    // event that is no object, an empty id, an empty name, parameters that is no object, a numeric
    // timestamp, a trailing comma, a leading zero, an unknown escape, half a surrogate pair, a
    // misspelt literal, text after the document, and a string left open.
    const char* bad[] = {
        "",
        "{\"events\":[",
        "{\"events\":{}}",
        "{\"events\":[{}]}",
        "{\"events\":[1]}",
        R"({"events":[{"event_id":"","event_name":"a","player_id":"","session_id":"","timestamp":"","parameters":{}}]})",
        R"({"events":[{"event_id":"a","event_name":"","player_id":"","session_id":"","timestamp":"","parameters":{}}]})",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":[]}]})",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":5,"parameters":{}}]})",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{"v":1,}}]})",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{"v":01}}]})",
        R"({"events":[{"event_id":"a\q","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{}}]})",
        R"({"events":[{"event_id":"a\ud800","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{}}]})",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{"v":tru}}]})",
        R"({"events":[]} x)",
        R"({"events":[{"event_id":"a","event_name":"n","player_id":"","session_id":"","timestamp":"","parameters":{"v":"open}}]})",
    };
    for (const char* text : bad) EXPECT_FALSE(ParseEventList(text, why)) << text;
}

TEST(AnalyticsServerTokens, AreSignedWithAnExpiryAndRefusedWhenExpiredTamperedOrForeign) {
    const TokenIssuer issuer("a secret of the server's own");
    const auto now = std::chrono::system_clock::now();
    // The clock is an argument of both Issue and Check, so expiry is tested without waiting. A
    // token of 60 seconds passes at 59 and is refused at exactly 60.
    const std::string token = issuer.Issue(std::chrono::seconds(60), now);
    std::string why;
    EXPECT_TRUE(issuer.Check(token, now, why)) << why;
    EXPECT_TRUE(issuer.Check(token, now + std::chrono::seconds(59), why));
    EXPECT_FALSE(issuer.Check(token, now + std::chrono::seconds(60), why));
    EXPECT_EQ(why, "expired");
    EXPECT_FALSE(TokenIssuer("another secret").Check(token, now, why));
    EXPECT_EQ(why, "bad signature");

    // A payload changed to live longer, with the old signature.
    const auto dot1 = token.find('.'), dot2 = token.rfind('.');
    auto claims = nlohmann::json::parse(*Base64UrlDecode(token.substr(dot1 + 1, dot2 - dot1 - 1)));
    // The forged expiry lies far beyond the 120 seconds at which it is checked below, while the
    // original one has passed by then. The answer must be "bad signature": a check that trusted
    // the changed claims would accept the token.
    claims["exp"] = claims["exp"].get<long long>() + 100000;
    // Only the middle part is swapped; the header with its dot and the old signature with its dot
    // are kept byte for byte.
    const std::string longer =
        token.substr(0, dot1 + 1) + Base64UrlEncode(claims.dump()) + token.substr(dot2);
    EXPECT_FALSE(issuer.Check(longer, now + std::chrono::seconds(120), why));
    EXPECT_EQ(why, "bad signature");
    // "alg":"none" with no signature.
    const std::string none =
        Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + Base64UrlEncode(claims.dump()) + ".";
    EXPECT_FALSE(issuer.Check(none, now, why));
    // Nothing at all, too few parts, too many parts, and three parts made of characters outside
    // the base64url alphabet: each must come back as a refusal, not as an exception.
    for (const char* junk : {"", "a.b", "a.b.c.d", "!!.!!.!!"})
        EXPECT_FALSE(issuer.Check(junk, now, why)) << junk;

    // Lengths 0 to 3 cover every remainder of a division by three, where the encoding's last group
    // differs. The last sample needs its explicit length, as its zero byte would otherwise end the
    // string.
    for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                     std::string("\xff\x00\x10", 3)})
        EXPECT_EQ(Base64UrlDecode(Base64UrlEncode(bytes)), bytes);
}

TEST(AnalyticsServerGunzip, InflatesWithinItsLimitAndRefusesDamagedOrCutStreams) {
    // A run of one letter shrinks to far less than 50000 bytes, so the refusal at that limit shows
    // that inflated bytes are counted, not received ones.
    const std::string text(100000, 'a');
    const std::string gz = Gzip(text);
    std::string why;
    EXPECT_EQ(Gunzip(gz, 1 << 20, why), text);
    EXPECT_FALSE(Gunzip(gz, 50000, why)) << "a bomb stops at the limit";
    EXPECT_FALSE(Gunzip(gz.substr(0, gz.size() / 2), 1 << 20, why));
    std::string damaged = gz;
    // XOR with a non-zero value is certain to change the byte. Should the stream still decode,
    // gzip's checksum of the contents no longer fits.
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_FALSE(Gunzip(damaged, 1 << 20, why));
    // Bytes after a complete stream are refused too, even though the stream before them is whole.
    EXPECT_FALSE(Gunzip(gz + "tail", 1 << 20, why));
}

// The endpoints as the game calls them, with the game's own HTTP client.
class ServerOnTheWire : public ::testing::Test {
  protected:
    // Sends a blocking request to an endpoint below the path prefix that init.php and api.php
    // share.
    engine::HttpResponse Post(const std::string& path,
                              std::vector<std::pair<std::string, std::string>> headers,
                              std::string body = {}) {
        engine::HttpRequest r;
        r.url = "http://" + server.Host() + "/gameanalytics/sdk-serverside-apis/" + path;
        r.headers = std::move(headers);
        r.body = std::move(body);
        return client.PostBlocking(r);
    }
    // Trades the server's key for a token, under whatever token_ttl is in force at that moment. A
    // reply without a token string throws here, which fails the test at the cause and not at a
    // later use of the token.
    std::string Token() {
        auto r = Post("init.php", {{"X-API-KEY", server.Key()}});
        return nlohmann::json::parse(r.body)["token"].get<std::string>();
    }
    // Sends doc as the game would: gzipped, labelled as such, with the token as bearer. The status
    // is left for the caller to judge, so bad tokens and bad documents go through here as well.
    engine::HttpResponse Batch(const std::string& token, const std::string& doc) {
        return Post("api.php",
                    {{"Content-Type", "application/json"},
                     {"Content-Encoding", "gzip"},
                     {"Authorization", "Bearer " + token}},
                    Gzip(doc));
    }

    // GoogleTest builds the fixture anew for each test, so events stored and switches set through
    // this object belong to one test. Members are destroyed in reverse order, so the client goes
    // before the server it talks to.
    LocalAnalyticsServer server;
    engine::HttpClient client;
};

TEST_F(ServerOnTheWire, TheKeyBuysATokenAndABatchSentTwiceIsStoredOnce) {
    auto refused = Post("init.php", {{"X-API-KEY", server.Key() + "x"}});
    EXPECT_EQ(refused.status, 401);
    auto none = Post("init.php", {});
    EXPECT_EQ(none.status, 401);
    auto ok = Post("init.php", {{"X-API-KEY", server.Key()}});
    ASSERT_EQ(ok.status, 200);
    const auto reply = nlohmann::json::parse(ok.body);
    EXPECT_EQ(reply["status"], "success");
    EXPECT_GT(reply["expires_in"].get<int>(), 0);

    const std::string token = reply["token"];
    // Both sends carry the same event_id and both get 200, so a client that repeats a batch after
    // losing the reply is not told of an error. The server keeps one event, notes two copies of
    // it, and counts it once in its statistics.
    EXPECT_EQ(Batch(token, OneEvent("dup")).status, 200);
    EXPECT_EQ(Batch(token, OneEvent("dup")).status, 200);
    const auto events = server.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["copies"], 2);
    EXPECT_EQ(server.Get("/stats")["by_name"]["design:x"], 1);
}

TEST_F(ServerOnTheWire, TheClientGoesStraightToTheServerWhateverProxyTheEnvironmentNames) {
    // Nothing listens on port 9: a request that went through the proxy would fail.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        ::setenv(name, "http://127.0.0.1:9", 1);
    const auto ok = Post("init.php", {{"X-API-KEY", server.Key()}});
    // The environment belongs to the whole process, so the names are cleared before the result is
    // judged and do not reach later tests.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
        ::unsetenv(name);
    EXPECT_EQ(ok.status, 200) << ok.error;
}

TEST_F(ServerOnTheWire, AnAsynchronousCallMovesOnlyWhenAdvancedAndIsDroppedWithItsLastHandle) {
    engine::HttpRequest r;
    r.url = "http://" + server.Host() + "/gameanalytics/sdk-serverside-apis/init.php";
    r.headers = {{"X-API-KEY", server.Key()}};
    // The call counts as in flight from here on, but its progress is made inside Advance, which
    // the game calls from its own loop. The sleep below gives a background thread, if there were
    // one, time to finish the call and fail the test.
    auto call = client.PostAsync(r);
    EXPECT_FALSE(call->Done());
    EXPECT_EQ(client.InFlight(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(call->Done()) << "nothing moves between frames";
    // WaitForActivity only waits; Advance does the work. 2000 rounds of at most 5 ms bound the
    // waiting to about ten seconds, so a call that never ends fails the assertion below and does
    // not hang the run.
    for (int i = 0; i < 2000 && !call->Done(); ++i) {
        client.WaitForActivity(std::chrono::milliseconds(5));
        client.Advance();
    }
    ASSERT_TRUE(call->Done());
    EXPECT_EQ(call->Response().status, 200);
    // A finished call leaves the count although its handle is still held.
    EXPECT_EQ(client.InFlight(), 0u);

    // With the reply withheld the call cannot end by itself, so the count can fall to zero only
    // because the handle was let go. The Advance after the reset gives the client its chance to
    // drop the call.
    server.Control({{"no_reply", {{"count", 1}}}});
    auto abandoned = client.PostAsync(r);
    client.Advance();
    abandoned.reset();
    client.Advance();
    EXPECT_EQ(client.InFlight(), 0u) << "a call nobody waits for is dropped";
}

TEST_F(ServerOnTheWire, BadTokensAreRefusedWith401AndBadBodiesWith400) {
    const std::string token = Token();
    EXPECT_EQ(Batch("", OneEvent("a")).status, 401);
    EXPECT_EQ(Batch(token + "x", OneEvent("a")).status, 401);
    // This body is proper gzip holding broken JSON; the next one is not gzip at all in spite of
    // its header. Both carry a valid token, so it is the body that earns the 400.
    EXPECT_EQ(Batch(token, "{\"events\":[{]}").status, 400);
    auto notGzip =
        Post("api.php", {{"Content-Encoding", "gzip"}, {"Authorization", "Bearer " + token}}, "plain");
    EXPECT_EQ(notGzip.status, 400);
    // With a lifetime of zero a token has expired by the time it is issued, since the moment of
    // expiry itself no longer counts as valid.
    server.Control({{"token_ttl", 0}});
    const std::string expired = Token();
    EXPECT_EQ(Batch(expired, OneEvent("b")).status, 401);
    // None of the refused batches left an event behind.
    EXPECT_TRUE(server.Events().empty());
}

TEST_F(ServerOnTheWire, SwitchesForceRepliesDelayThemOrWithholdThem) {
    const std::string token = Token();
    // Two forced replies for api only. The init.php call between the batches gets its usual 200
    // and uses up neither of them, so the second batch still gets a 500 and the third is answered
    // normally.
    server.Control({{"reply", {{"count", 2}, {"status", 500}, {"endpoint", "api"}}}});
    EXPECT_EQ(Batch(token, OneEvent("a")).status, 500);
    EXPECT_EQ(Post("init.php", {{"X-API-KEY", server.Key()}}).status, 200) << "only the api endpoint";
    EXPECT_EQ(Batch(token, OneEvent("a")).status, 500);
    EXPECT_EQ(Batch(token, OneEvent("a")).status, 200) << "two, then as usual";

    server.Control({{"slow", {{"count", 1}, {"ms", 200}}}});
    // Taken before the request leaves, so the measured time includes the whole delay; the steady
    // clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Batch(token, OneEvent("b")).status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));

    server.Control({{"no_reply", {{"count", 1}}}});
    engine::HttpRequest r;
    r.url = "http://" + server.Host() + "/gameanalytics/sdk-serverside-apis/init.php";
    // Short limits of 300 ms keep the wait for a silent server brief. The replied and timedOut
    // flags tell silence apart from an answer with an error status, and the next request shows
    // that the switch covered just one.
    const auto silent =
        client.PostBlocking(r, {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
    EXPECT_FALSE(silent.replied);
    EXPECT_TRUE(silent.timedOut);
    EXPECT_EQ(Post("init.php", {{"X-API-KEY", server.Key()}}).status, 200);

    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0]["status"], 200);
    // Two ids were sent, "a" three times and "b" once, so two events are stored however the forced
    // 500s were handled.
    EXPECT_EQ(server.Events().size(), 2u);
}

// A TLS server whose certificate no store vouches for: the client refuses it, blocking or not.
TEST(HttpClientTls, ACertificateTheSystemDoesNotTrustIsRefused) {
    if (::access("/usr/bin/openssl", X_OK) != 0) GTEST_SKIP() << "no openssl program to serve TLS with";
    testing_support::TempDir dir;
    const std::string key = (dir.path() / "key.pem").string(), cert = (dir.path() / "cert.pem").string();
    const std::string make =
        "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // A free port: bound, read back and let go.
    int port = 0;
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system to choose a free one;
        // getsockname then tells which it was.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    std::vector<std::string> args = {"/usr/bin/openssl",
                                     "s_server",
                                     "-quiet",
                                     "-www",
                                     "-accept",
                                     "127.0.0.1:" + std::to_string(port),
                                     "-cert",
                                     cert,
                                     "-key",
                                     key};
    // posix_spawn wants a null-terminated array of mutable C strings. These pointers lead into
    // args, so args must stay unchanged until the spawn is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    bool up = false;
    // The spawn returns before the server listens, so connections are tried until one succeeds,
    // for up to 500 pauses of 10 ms, about five seconds. Each try takes a new socket, as one whose
    // connect failed is not portably reusable.
    for (int i = 0; i < 500 && !up; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (up) {
        engine::HttpClient client;
        engine::HttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(port) + "/";
        const auto blocking = client.PostBlocking(r);
        EXPECT_FALSE(blocking.replied);
        // The error has to speak of the certificate; otherwise a plain connection failure would
        // pass for a refusal.
        EXPECT_NE(blocking.error.find("certificate"), std::string::npos) << blocking.error;
        auto call = client.PostAsync(r);
        for (int i = 0; i < 2000 && !call->Done(); ++i) {
            client.WaitForActivity(std::chrono::milliseconds(5));
            client.Advance();
        }
        ASSERT_TRUE(call->Done());
        EXPECT_FALSE(call->Response().replied);
        EXPECT_NE(call->Response().error.find("certificate"), std::string::npos) << call->Response().error;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Checked after the server process has been stopped and reaped, because a failed ASSERT leaves
    // the test at once.
    ASSERT_TRUE(up) << "openssl s_server did not start";
}

}  // namespace
