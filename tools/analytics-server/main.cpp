// analytics-server: the game's analytics protocol on a small HTTP/1.1 server, for development,
// tests and small studios. It issues signed tokens for the API key (init.php), takes gzip
// batches of events with a bearer token (api.php) and stores each event once by its event_id
// in SQLite. Switches make it misbehave on purpose (see --help and POST /control).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/analytics-server/Ingest.h"

namespace fs = std::filesystem;
using analytics_server::Event;

namespace {

// Serve compares these with the request's path after cutting off the query string, so they must
// match exactly, case included.
constexpr const char* kInitPath = "/gameanalytics/sdk-serverside-apis/init.php";
constexpr const char* kEventsPath = "/gameanalytics/sdk-serverside-apis/api.php";
// kMaxHeader limits what is gathered while the blank line after the headers is still missing,
// kMaxBody the declared Content-Length, and kMaxInflated the output of Gunzip, as a small body can
// unpack to a far larger one.
constexpr std::size_t kMaxHeader = 16 * 1024;
constexpr std::size_t kMaxBody = 16 * 1024 * 1024;
constexpr std::size_t kMaxInflated = 64 * 1024 * 1024;

// Read by the accept loop and by connections that Serve holds open; both wait in steps of at most
// 200 ms, so a stop is noticed soon.
std::atomic<bool> gStop{false};
std::atomic<bool> gPrintStats{false};

// A signal can interrupt a thread that holds the state's mutex or is inside printf, so the handler
// just sets a flag and the main loop does the work.
void OnSignal(int sig) {
    if (sig == SIGUSR1)
        gPrintStats = true;
    else
        gStop = true;
}

// Shown by --help and after a command line error. The options listed must be kept in step with the
// loop in main, and the switches with Control.
std::string Usage() {
    return "usage: analytics-server --port N --data-dir DIR [options]\n"
           "  --port N           port to listen on; 0 picks a free one (printed, and written to DIR/port)\n"
           "  --data-dir DIR     the database (DIR/analytics.sqlite) and the API key file (DIR/api-key)\n"
           "  --bind ADDR        address to listen on (default 127.0.0.1)\n"
           "  --api-key KEY      the key init.php accepts; without it DIR/api-key is read, or made with a\n"
           "                     new random key (readable by you alone)\n"
           "  --token-ttl S      tokens expire S seconds after they are issued (default 3600)\n"
           "  --reply N STATUS   answer the next N requests of init.php and api.php with STATUS (e.g. 401,\n"
           "                     500, 204) without looking at them\n"
           "  --slow N MS        answer the next N requests MS milliseconds late\n"
           "  --no-reply N       take the next N requests and never answer (the connection stays open\n"
           "                     until the client gives up)\n"
           "  --print            print every request and every event received\n"
           "  --help             print this and exit\n"
           "While it runs (from this machine only):\n"
           "  GET  /stats        counts of stored events by name, as JSON; SIGUSR1 prints them too\n"
           "  GET  /events       every stored event, as JSON\n"
           "  GET  /requests     the requests received (endpoint, status answered, body's SHA-256)\n"
           "  POST /control      switches as a JSON object, any of: {\"reply\":{\"count\":N,\"status\":S},\n"
           "                     \"slow\":{\"count\":N,\"ms\":M}, \"no_reply\":{\"count\":N}, each with an "
           "optional\n"
           "                     \"endpoint\": \"init\", \"api\" or \"any\"; \"token_ttl\":S; "
           "\"print\":true|false;\n"
           "                     \"reset\":true}\n";
}

// A switch that applies to the next `count` requests of one endpoint (or both).
struct Switch {
    // 0 means the switch is off.
    int count = 0;
    // Either "init", "api" or "any"; another text matches no request.
    std::string endpoint = "any";
    int status = 0;  // reply
    int ms = 0;      // slow
    // Asks and counts down in one step, so call it once for a request and with the state's mutex
    // held. With count 2 and endpoint "api", an init request changes nothing and the next two api
    // requests are taken.
    bool Takes(const std::string& ep) {
        if (count <= 0 || (endpoint != "any" && endpoint != ep)) return false;
        --count;
        return true;
    }
};

struct RequestRecord {
    std::string endpoint;
    // The status answered, or 0 for a request that was held open without an answer.
    int status = 0;
    std::string bodySha256;
    std::size_t bodyBytes = 0;
    // Milliseconds from State::started until the answer was ready; 0 for a request that was held
    // open.
    long long atMs = 0;
};

// Shared by the main thread and one thread for each connection. The mutex covers the database, its
// statement, the switches and the request list; main fills the fields without it because no other
// thread runs yet. Init, Events, Stats, StoredEvents and Control lock it themselves, and
// std::mutex is not recursive, so they must not be called with it held.
struct State {
    std::mutex mutex;
    sqlite3* db = nullptr;
    // Prepared once in OpenStore and reused for each event. Its bindings are shared too, so it
    // belongs under the mutex.
    sqlite3_stmt* upsert = nullptr;
    std::string apiKey;
    analytics_server::TokenIssuer tokens;
    long long tokenTtl = 3600;
    bool print = false;
    Switch reply, slow, noReply;
    std::deque<RequestRecord> requests;  // the newest 10,000
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Points to main's local State and is set before the first connection thread starts.
State* gState = nullptr;

struct Request {
    std::string method, target;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    bool loopbackPeer = false;
    // The name must be given in lower case. A missing header and an empty one look the same to the
    // caller.
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// --reply can force a status that is not listed, such as 418, which then gets the neutral phrase;
// clients go by the number.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Payload Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    const auto b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// send may accept just part of the data, so the loop goes on from the first byte not yet taken.
// MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE.
bool SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Each connection gets one answer, which the Connection header announces. A 204 has no body under
// HTTP's rules, so its content headers and r.body are left out.
void Send(int fd, const Response& r) {
    std::ostringstream head;
    head << "HTTP/1.1 " << r.status << " " << Reason(r.status) << "\r\n";
    if (r.status != 204) {
        head << "Content-Type: " << r.contentType << "\r\n";
        head << "Content-Length: " << r.body.size() << "\r\n";
    }
    head << "Connection: close\r\n\r\n";
    SendAll(fd, head.str() + (r.status == 204 ? std::string() : r.body));
}

// Reads one request; nullopt with a status to answer when it is not one we take.
std::optional<Request> ReadRequest(int fd, int& failStatus) {
    // recv cuts the stream at arbitrary places: data may end inside the headers, or already hold
    // the start of the body, which is carried over further down.
    std::string data;
    char buf[8192];
    std::size_t headerEnd = std::string::npos;
    while (headerEnd == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            // 0 makes Serve close without an answer, as the client has hung up. A negative result,
            // such as the receive timeout running out, is answered with 408.
            failStatus = n == 0 ? 0 : 408;
            return std::nullopt;
        }
        data.append(buf, static_cast<std::size_t>(n));
        // Not HTTP at all (a TLS handshake to this plain server): closed at once, so the
        // client's https attempt fails fast instead of waiting for a reply.
        if (!std::isupper(static_cast<unsigned char>(data[0]))) {
            failStatus = 0;
            return std::nullopt;
        }
        // Searched from the start each time, because the four bytes may be split between two
        // reads.
        headerEnd = data.find("\r\n\r\n");
        if (headerEnd == std::string::npos && data.size() > kMaxHeader) {
            failStatus = 400;
            return std::nullopt;
        }
    }
    Request r;
    // The closing blank line is not part of this text, so each line after the request line has to
    // be a header.
    std::istringstream head(data.substr(0, headerEnd));
    std::string line;
    std::getline(head, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream first(line);
    std::string version;
    // Three words are needed, and the prefix test lets both HTTP/1.0 and HTTP/1.1 through.
    if (!(first >> r.method >> r.target >> version) || version.rfind("HTTP/1.", 0) != 0) {
        failStatus = 400;
        return std::nullopt;
    }
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            failStatus = 400;
            return std::nullopt;
        }
        r.headers[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
    }
    if (!r.Header("transfer-encoding").empty()) {
        failStatus = 411;  // the game always sends a length
        return std::nullopt;
    }
    // Without a Content-Length the body counts as empty.
    std::size_t length = 0;
    if (const std::string cl = r.Header("content-length"); !cl.empty()) {
        // Digits alone, nine at most, so stoul can neither throw nor overflow: the largest value
        // is 999,999,999.
        if (cl.find_first_not_of("0123456789") != std::string::npos || cl.size() > 9) {
            failStatus = 400;
            return std::nullopt;
        }
        length = std::stoul(cl);
    }
    // Judged by the declared length, before the rest of the body is read.
    if (length > kMaxBody) {
        failStatus = 413;
        return std::nullopt;
    }
    r.body = data.substr(headerEnd + 4);
    while (r.body.size() < length) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            failStatus = 408;
            return std::nullopt;
        }
        r.body.append(buf, static_cast<std::size_t>(n));
    }
    // Drops bytes beyond the declared length, which may have come in with the last read.
    r.body.resize(length);
    return r;
}

Response Json(int status, const nlohmann::json& body) {
    return {status, body.dump(), "application/json"};
}

Response Error(int status, const std::string& message) {
    return Json(status, {{"status", "error"}, {"message", message}});
}

// --- The protocol --------------------------------------------------------------------------------

Response Init(State& s, const Request& r) {
    if (r.method != "POST") return Error(405, "POST only");
    // Control may change tokenTtl from another thread, so the token's lifetime and the expires_in
    // reported are read under one lock.
    std::lock_guard<std::mutex> hold(s.mutex);
    // A missing header reads as an empty string, which cannot match because main refuses to start
    // with an empty key.
    if (!analytics_server::ConstantTimeEquals(r.Header("x-api-key"), s.apiKey))
        return Error(401, "invalid API key");
    const std::string token =
        s.tokens.Issue(std::chrono::seconds(s.tokenTtl), std::chrono::system_clock::now());
    return Json(200, {{"status", "success"}, {"token", token}, {"expires_in", s.tokenTtl}});
}

// The token is checked before the body is unpacked, and the batch is parsed in full before the
// database is touched. Unpacking and parsing run without the lock, so a large batch does not hold
// up other connections there.
Response Events(State& s, const Request& r) {
    if (r.method != "POST") return Error(405, "POST only");
    const std::string auth = r.Header("authorization");
    if (auth.rfind("Bearer ", 0) != 0) return Error(401, "no bearer token");
    std::string why;
    {
        std::lock_guard<std::mutex> hold(s.mutex);
        // 7 is the length of the prefix "Bearer " with its space.
        if (!s.tokens.Check(auth.substr(7), std::chrono::system_clock::now(), why))
            return Error(401, "token refused: " + why);
    }
    std::string text;
    const std::string encoding = Lower(r.Header("content-encoding"));
    if (encoding == "gzip") {
        auto inflated = analytics_server::Gunzip(r.body, kMaxInflated, why);
        if (!inflated) return Error(400, "body: " + why);
        text = std::move(*inflated);
    } else if (encoding.empty() || encoding == "identity") {
        text = r.body;
    } else {
        return Error(400, "unknown Content-Encoding " + encoding);
    }
    auto events = analytics_server::ParseEventList(text, why);
    if (!events) return Error(400, "events: " + why);

    // Held to the end of the function: the threads share one database connection, and so one
    // transaction. Without the lock, another batch's rows could slip in between BEGIN and COMMIT.
    std::lock_guard<std::mutex> hold(s.mutex);
    char* err = nullptr;
    // IMMEDIATE asks for the write lock at once, so a database locked by another process shows up
    // here, before a row is written.
    if (sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        return Error(500, "the database is busy");
    }
    // One receiving time for the whole batch.
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    for (const Event& e : *events) {
        sqlite3_stmt* q = s.upsert;
        // A statement that has been stepped must be reset before it takes new bindings. Doing it
        // first also clears up after the previous batch, however that one ended.
        sqlite3_reset(q);
        // Lengths are passed because the decoded strings may contain zero bytes. SQLITE_TRANSIENT
        // makes SQLite copy the text, so the statement, which outlives the batch, keeps no pointer
        // into it.
        sqlite3_bind_text(q, 1, e.event_id.data(), static_cast<int>(e.event_id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 2, e.event_name.data(), static_cast<int>(e.event_name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 3, e.player_id.data(), static_cast<int>(e.player_id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 4, e.session_id.data(), static_cast<int>(e.session_id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 5, e.timestamp.data(), static_cast<int>(e.timestamp.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(q, 6, e.parameters.data(), static_cast<int>(e.parameters.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(q, 7, now);
        // For an event_id already stored this step just adds 1 to copies; the fields and
        // received_at of the first arrival stay.
        if (sqlite3_step(q) != SQLITE_DONE) {
            // One refused row undoes the rows before it, so the client can send the same batch
            // again without part of it being counted twice.
            sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
            return Error(500, std::string("the database refused the batch: ") + sqlite3_errmsg(s.db));
        }
        if (s.print)
            std::printf("event %s %s %s\n", e.event_name.c_str(), e.event_id.c_str(), e.parameters.c_str());
    }
    if (sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Error(500, "the database could not commit the batch");
    }
    if (s.print) std::fflush(stdout);
    // The number of events in the batch, repeats included, not the number of new rows.
    return Json(200, {{"status", "success"}, {"received", events->size()}});
}

// An event sent three times adds 1 to events and 3 to copies_received. If the query cannot be
// prepared, q stays null, the loop is skipped and the counts are 0.
nlohmann::json Stats(State& s) {
    std::lock_guard<std::mutex> hold(s.mutex);
    nlohmann::json byName = nlohmann::json::object();
    long long total = 0, copies = 0;
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(
        s.db, "SELECT event_name, COUNT(*), SUM(copies) FROM events GROUP BY event_name ORDER BY event_name",
        -1, &q, nullptr);
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
        byName[name ? name : ""] = sqlite3_column_int64(q, 1);
        total += sqlite3_column_int64(q, 1);
        copies += sqlite3_column_int64(q, 2);
    }
    sqlite3_finalize(q);
    return {
        {"events", total}, {"copies_received", copies}, {"by_name", byName}, {"requests", s.requests.size()}};
}

// Lists events in the order of their first arrival: a repeat updates its row in place and keeps
// the rowid.
nlohmann::json StoredEvents(State& s) {
    std::lock_guard<std::mutex> hold(s.mutex);
    nlohmann::json list = nlohmann::json::array();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(
        s.db,
        "SELECT event_id, event_name, player_id, session_id, timestamp, parameters, copies FROM events "
        "ORDER BY rowid",
        -1, &q, nullptr);
    // column_text must come before column_bytes: it may convert the value, and the length then
    // belongs to the converted text. A NULL column gives an empty string.
    auto text = [&q](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(q, i));
        return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(q, i)));
    };
    while (q && sqlite3_step(q) == SQLITE_ROW) {
        nlohmann::json params;
        try {
            // Parsed so that the parameters appear as a nested object, not as a quoted string;
            // text that does not parse is passed on as a string.
            params = nlohmann::json::parse(text(5));
        } catch (...) {
            params = text(5);
        }
        list.push_back({{"event_id", text(0)},
                        {"event_name", text(1)},
                        {"player_id", text(2)},
                        {"session_id", text(3)},
                        {"timestamp", text(4)},
                        {"parameters", params},
                        {"copies", sqlite3_column_int64(q, 6)}});
    }
    sqlite3_finalize(q);
    return {{"events", list}};
}

// Members that are absent leave their settings alone. The body is parsed before the lock is taken,
// so malformed JSON changes nothing.
Response Control(State& s, const Request& r) {
    if (r.method != "POST") return Error(405, "POST only");
    nlohmann::json c;
    try {
        c = nlohmann::json::parse(r.body);
        if (!c.is_object()) throw std::runtime_error("not an object");
    } catch (const std::exception& ex) {
        return Error(400, std::string("control: ") + ex.what());
    }
    std::lock_guard<std::mutex> hold(s.mutex);
    // A switch that is named is replaced whole, not merged: {"slow":{"ms":500}} has no count, so
    // it becomes 0 and slow is off. A value of the wrong type throws and is answered with 400.
    auto take = [&c](const char* name, Switch& into) {
        if (!c.contains(name)) return;
        const auto& v = c[name];
        into = Switch{};
        into.count = v.value("count", 0);
        into.endpoint = v.value("endpoint", std::string("any"));
        into.status = v.value("status", 0);
        into.ms = v.value("ms", 0);
    };
    try {
        // Comes first so that one request can clear the switches and set new ones. A reset leaves
        // the token lifetime, print, the stored events and the request list as they are.
        if (c.value("reset", false)) s.reply = s.slow = s.noReply = Switch{};
        take("reply", s.reply);
        take("slow", s.slow);
        take("no_reply", s.noReply);
        if (c.contains("token_ttl")) s.tokenTtl = c["token_ttl"].get<long long>();
        if (c.contains("print")) s.print = c["print"].get<bool>();
    } catch (const std::exception& ex) {
        return Error(400, std::string("control: ") + ex.what());
    }
    return Json(200, {{"status", "success"}});
}

// Called from the main loop without the lock, since Stats takes it.
void PrintStats(State& s) {
    const nlohmann::json st = Stats(s);
    std::printf("stored events: %lld (copies received: %lld)\n", st["events"].get<long long>(),
                st["copies_received"].get<long long>());
    for (const auto& [name, count] : st["by_name"].items())
        std::printf("  %8lld  %s\n", count.get<long long>(), name.c_str());
    std::fflush(stdout);
}

// Runs on its own thread for one connection and owns fd, which each way out closes. A request for
// a protocol endpoint first passes the switches, then Init or Events, and is recorded before it is
// answered; the other paths serve inspection and control and are not recorded.
void Serve(int fd, bool loopbackPeer) {
    State& s = *gState;
    // The ten seconds apply to each wait in recv, not to the request as a whole. They keep a
    // silent client from holding the thread for good.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    int failStatus = 0;
    std::optional<Request> req = ReadRequest(fd, failStatus);
    if (!req) {
        if (failStatus) Send(fd, Error(failStatus, "not a request this server takes"));
        ::close(fd);
        return;
    }
    req->loopbackPeer = loopbackPeer;
    // Without a query find gives npos, and substr then keeps the whole target.
    std::string path = req->target.substr(0, req->target.find('?'));
    std::string endpoint = path == kInitPath ? "init" : path == kEventsPath ? "api" : "";

    Response out;
    if (!endpoint.empty()) {
        bool hang = false;
        int delay = 0;
        std::optional<int> forced;
        {
            // Choosing and counting down happen under one lock, so N requests are taken even when
            // they arrive in parallel.
            std::lock_guard<std::mutex> hold(s.mutex);
            // no_reply goes before reply, and a request it takes leaves the other counts alone,
            // while slow can join a forced reply. With no_reply at 1 and reply at 2, the first
            // request hangs and the next two get the forced status.
            if (s.noReply.Takes(endpoint))
                hang = true;
            else if (s.reply.Takes(endpoint))
                forced = s.reply.status;
            if (!hang && s.slow.Takes(endpoint)) delay = s.slow.ms;
            if (s.print)
                std::printf("request %s %s, %zu bytes%s\n", req->method.c_str(), path.c_str(),
                            req->body.size(),
                            hang     ? " (no reply)"
                            : forced ? " (forced reply)"
                                     : "");
        }
        if (hang) {
            // Held open, never answered, until the client gives up (or a minute passes).
            pollfd p{fd, POLLIN, 0};
            char sink[512];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // Wakes at least every 200 ms to look at gStop. Data that still arrives is thrown
            // away; a result of 0 or less from recv means the connection is over. The mutex is not
            // held during the wait.
            while (!gStop && std::chrono::steady_clock::now() < until) {
                if (::poll(&p, 1, 200) > 0 && ::recv(fd, sink, sizeof sink, 0) <= 0) break;
            }
            std::lock_guard<std::mutex> hold(s.mutex);
            // Added once the wait is over, so a held request is missing from /requests until then.
            s.requests.push_back({endpoint, 0, analytics_server::Sha256Hex(req->body), req->body.size(), 0});
            ::close(fd);
            return;
        }
        // A forced reply goes past Init and Events altogether: no key or token is checked and no
        // event is stored.
        if (forced)
            out = *forced == 204 ? Response{204, "", ""} : Error(*forced, "forced reply");
        else if (endpoint == "init")
            out = Init(s, *req);
        else
            out = Events(s, *req);
        // The delay comes after the work, so a batch is already committed while the client waits;
        // one that gives up and sends it again raises copies. The sleep is outside the lock, so
        // other connections carry on.
        if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        {
            std::lock_guard<std::mutex> hold(s.mutex);
            const long long at = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - s.started)
                                     .count();
            // Recorded before Send, so a client that has its answer will find the request in the
            // list.
            s.requests.push_back(
                {endpoint, out.status, analytics_server::Sha256Hex(req->body), req->body.size(), at});
            if (s.requests.size() > 10000) s.requests.pop_front();
            if (s.print && out.status != 200) std::printf("answered %d: %s\n", out.status, out.body.c_str());
            if (s.print) std::fflush(stdout);
        }
    } else if (!req->loopbackPeer) {
        // Other machines get the same answer here as for an unknown path; the branches below are
        // for loopback peers.
        out = Error(404, "no such endpoint");
    } else if (path == "/stats" && req->method == "GET") {
        out = Json(200, Stats(s));
    } else if (path == "/events" && req->method == "GET") {
        out = Json(200, StoredEvents(s));
    } else if (path == "/requests" && req->method == "GET") {
        nlohmann::json list = nlohmann::json::array();
        // The list is read directly here, so this branch takes the lock itself, unlike its
        // neighbours, whose functions do so.
        std::lock_guard<std::mutex> hold(s.mutex);
        for (const auto& q : s.requests)
            list.push_back({{"endpoint", q.endpoint},
                            {"status", q.status},
                            {"body_sha256", q.bodySha256},
                            {"body_bytes", q.bodyBytes},
                            {"at_ms", q.atMs}});
        out = Json(200, {{"requests", list}});
    } else if (path == "/control") {
        out = Control(s, *req);
    } else {
        out = Error(404, "no such endpoint");
    }
    Send(fd, out);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

// The table must exist before the statement that uses it can be prepared, hence the order. IF NOT
// EXISTS keeps the rows of earlier runs.
bool OpenStore(State& s, const fs::path& file) {
    if (sqlite3_open(file.c_str(), &s.db) != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails, so the message can still be
        // read from it.
        std::cerr << "analytics-server: cannot open " << file << ": " << sqlite3_errmsg(s.db) << "\n";
        return false;
    }
    const char* schema =
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS events (event_id TEXT PRIMARY KEY, event_name TEXT NOT NULL, player_id "
        "TEXT,"
        " session_id TEXT, timestamp TEXT, parameters TEXT, received_at INTEGER, copies INTEGER NOT NULL "
        "DEFAULT 1);"
        "CREATE INDEX IF NOT EXISTS events_by_name ON events(event_name);";
    char* err = nullptr;
    // In WAL mode another process can read the database while a batch is being written.
    if (sqlite3_exec(s.db, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::cerr << "analytics-server: cannot set up " << file << ": " << (err ? err : "?") << "\n";
        sqlite3_free(err);
        return false;
    }
    // One row per event_id: a batch sent twice is stored once, and the copies are counted.
    const char* upsert =
        "INSERT INTO events (event_id, event_name, player_id, session_id, timestamp, parameters, received_at)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(event_id) DO UPDATE SET copies = copies + 1";
    if (sqlite3_prepare_v2(s.db, upsert, -1, &s.upsert, nullptr) != SQLITE_OK) {
        std::cerr << "analytics-server: " << sqlite3_errmsg(s.db) << "\n";
        return false;
    }
    return true;
}

// An existing file is used as it stands: its first line, trimmed. An empty one is an error and is
// not overwritten. A new key has 32 hex digits.
std::optional<std::string> LoadOrMakeKey(const fs::path& file) {
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::ifstream in(file);
        std::string key;
        std::getline(in, key);
        key = Trim(key);
        if (key.empty()) {
            std::cerr << "analytics-server: " << file << " holds no key\n";
            return std::nullopt;
        }
        return key;
    }
    const std::string key = analytics_server::RandomHex(16);
    // Written under another name first and then renamed, so a reader of api-key does not meet a
    // half-written file.
    const fs::path tmp = file.string() + ".tmp";
    {
        // ofstream takes no permissions and asks for 0666, which the mask 077 cuts to 0600 from
        // the moment the file is created. The mask belongs to the whole process, so it is put back
        // at once; no connection thread is running yet.
        const mode_t old = ::umask(077);
        std::ofstream out(tmp);
        ::umask(old);
        out << key << "\n";
        if (!out) {
            std::cerr << "analytics-server: cannot write " << file << "\n";
            return std::nullopt;
        }
    }
    // The mask does not change a .tmp file that already existed, so the mode is set here as well.
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, ec);
    // The stream has gone out of scope by now, so its text is flushed and the file closed before
    // it takes its final name.
    fs::rename(tmp, file, ec);
    if (ec) {
        std::cerr << "analytics-server: cannot write " << file << ": " << ec.message() << "\n";
        return std::nullopt;
    }
    return key;
}

// The text must be a number to its end: 80x stops at the x and is refused, as is an empty text.
// out is written on success alone, so it can be a setting that already holds its default.
bool Number(const char* text, long long min, long long max, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an older error
    // would look like a bad number.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || errno || v < min || v > max) return false;
    out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // -1 stands for a missing --port, since 0 is a valid choice.
    long long port = -1;
    fs::path dataDir;
    std::string bind = "127.0.0.1";
    std::optional<std::string> key;
    // Lives on main's stack while detached threads use it through gState. Once they run, main must
    // not return and destroy it, which is why it ends in _Exit.
    State state;
    // Status 2 marks a mistake on the command line; failures of the key file, the database or the
    // port end with 1.
    auto fail = [](const std::string& why) {
        std::cerr << "analytics-server: " << why << "\n" << Usage();
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option with too few arguments fails this test and falls through to the last branch,
        // so argv is not read past its end.
        auto need = [&](int n) { return i + n < argc; };
        long long n = 0, m = 0;
        if (a == "--help" || a == "-h") {
            std::cout << Usage();
            return 0;
        } else if (a == "--port" && need(1)) {
            if (!Number(argv[++i], 0, 65535, port)) return fail("--port takes 0 to 65535");
        } else if (a == "--data-dir" && need(1)) {
            dataDir = argv[++i];
        } else if (a == "--bind" && need(1)) {
            bind = argv[++i];
        } else if (a == "--api-key" && need(1)) {
            key = argv[++i];
            if (key->empty()) return fail("--api-key takes a non-empty key");
        } else if (a == "--token-ttl" && need(1)) {
            // 0 is allowed and gives tokens that are expired from the start, as Check refuses a
            // token in the very second its exp names.
            if (!Number(argv[++i], 0, 100000000, state.tokenTtl)) return fail("--token-ttl takes seconds");
        } else if (a == "--reply" && need(2)) {
            if (!Number(argv[i + 1], 0, 1000000, n) || !Number(argv[i + 2], 100, 599, m))
                return fail("--reply takes a count and a status");
            // The ranges given to Number fit an int, so the casts lose nothing.
            state.reply.count = static_cast<int>(n);
            state.reply.status = static_cast<int>(m);
            i += 2;
        } else if (a == "--slow" && need(2)) {
            if (!Number(argv[i + 1], 0, 1000000, n) || !Number(argv[i + 2], 0, 600000, m))
                return fail("--slow takes a count and milliseconds");
            state.slow.count = static_cast<int>(n);
            state.slow.ms = static_cast<int>(m);
            i += 2;
        } else if (a == "--no-reply" && need(1)) {
            if (!Number(argv[++i], 0, 1000000, n)) return fail("--no-reply takes a count");
            state.noReply.count = static_cast<int>(n);
        } else if (a == "--print") {
            state.print = true;
        } else {
            return fail("unknown or incomplete option '" + a + "'");
        }
    }
    if (port < 0) return fail("--port is needed");
    if (dataDir.empty()) return fail("--data-dir is needed");
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    // With --api-key the key file is neither read nor made.
    if (!key) key = LoadOrMakeKey(dataDir / "api-key");
    if (!key) return 1;
    state.apiKey = *key;
    if (!OpenStore(state, dataDir / "analytics.sqlite")) return 1;
    gState = &state;

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a restarted server bind its port again while connections of the previous run are still
    // in TIME_WAIT.
    int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_pton(AF_INET, bind.c_str(), &addr.sin_addr) != 1) return fail("--bind takes an IPv4 address");
    if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 128) != 0) {
        std::cerr << "analytics-server: cannot listen on " << bind << ":" << port << ": "
                  << std::strerror(errno) << "\n";
        return 1;
    }
    // After a bind to port 0 the system's choice is known to the socket alone, so it is asked for
    // here.
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    // Written after listen has succeeded, so the port in the file already accepts connections.
    const int actual = ntohs(addr.sin_port);
    { std::ofstream(dataDir / "port") << actual << "\n"; }
    std::printf("analytics-server: listening on %s:%d (data in %s, API key in %s)\n", bind.c_str(), actual,
                dataDir.c_str(), (dataDir / "api-key").c_str());
    // Output to a pipe or file is buffered in blocks; without the flush a program waiting for this
    // line would not see it.
    std::fflush(stdout);

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGUSR1, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    while (!gStop) {
        // Reads and clears the flag in one step, so a signal that arrives during the printing is
        // kept for the next round. Several signals before this point give one printout.
        if (gPrintStats.exchange(false)) PrintStats(state);
        pollfd p{listener, POLLIN, 0};
        // The time limit matters because a signal may be delivered to a connection thread and
        // leave this poll asleep; the flags are then seen after 200 ms at most.
        if (::poll(&p, 1, 200) <= 0) continue;
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peerLen, SOCK_CLOEXEC);
        // Happens for instance when the client goes away between poll and accept; the server just
        // waits for the next one.
        if (fd < 0) continue;
        bool loopback = false;
        if (peer.ss_family == AF_INET) {
            const auto* in = reinterpret_cast<sockaddr_in*>(&peer);
            loopback = (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        }
        // The thread takes over fd. Being detached it is not joined, so a slow or held connection
        // does not delay the accept loop.
        std::thread(Serve, fd, loopback).detach();
    }
    ::close(listener);
    std::printf("analytics-server: stopped\n");
    // _Exit flushes no streams, so the last line would be lost without this.
    std::fflush(stdout);
    // Threads still answering are cut off with the process; each batch is committed whole or not.
    std::_Exit(0);
}
