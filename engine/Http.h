#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One POST as the game asks for it: address, headers and a raw body.
struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// What became of a request. A reply is a reply whatever its status; a network error (no
// connection, a time limit, a refused certificate) is no reply at all.
struct HttpResponse {
    bool replied = false;   // a status line arrived
    long status = 0;        // the HTTP status, 0 without a reply
    std::string body;       // the reply's body, as bytes
    std::string error;      // why there is no reply, or what the status means ("HTTP 401")
    bool timedOut = false;  // a time limit ran out

    bool NetworkError() const { return !replied; }
    bool HttpError() const { return replied && status >= 400; }
    // A reply in the 2xx range: the request did what it asked.
    bool Succeeded() const { return replied && status >= 200 && status < 300; }
};

// An asynchronous request in flight. The engine's frame advances it; a routine waits on
// Done() and then reads the response. Dropping every handle of a call cancels it at the next
// frame.
class HttpCall {
  public:
    bool Done() const { return done_; }
    const HttpResponse& Response() const { return response_; }

  private:
    friend class HttpClient;
    bool done_ = false;
    HttpResponse response_;
};

// Time limits of a blocking request.
struct HttpBlockingLimits {
    // From the start to the reply's status line, the connection included.
    std::chrono::milliseconds response{3000};
    // The longest the body may go without a byte moving either way.
    std::chrono::milliseconds readWrite{3000};
};

// The game's HTTP client, on libcurl. Every request is a POST with its own connection (no
// keep-alive), goes to its address directly (no proxy, whatever the environment says), speaks
// only http and https, follows no redirect, and checks a server's certificate and name against
// the system's certificate store; that check cannot be switched off.
//
// Asynchronous requests share one multi handle that the engine advances once a frame, on the
// main thread, between Update and the routines' waits: nothing runs on another thread and
// nothing touches game state but the routine that reads the result. They are bounded by
// 10 s to connect and 30 s in all. Blocking requests run to their end on the calling thread,
// bounded by HttpBlockingLimits.
class HttpClient {
  public:
    static constexpr std::chrono::milliseconds kAsyncConnectLimit{10000};
    static constexpr std::chrono::milliseconds kAsyncTotalLimit{30000};

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    std::shared_ptr<HttpCall> PostAsync(HttpRequest request);
    HttpResponse PostBlocking(const HttpRequest& request, HttpBlockingLimits limits = {});

    // Moves every request in flight as far as its sockets allow, without waiting, and finishes
    // those that ended. Called by the engine's frame.
    void Advance();
    // Requests started and not yet finished.
    std::size_t InFlight() const;
    // For programs that drive frames themselves (tools, tests): waits up to `limit` for socket
    // activity of a request in flight; returns at once when none is.
    void WaitForActivity(std::chrono::milliseconds limit);

    // Every request as it starts, asynchronous or blocking (tools and tests watch the traffic
    // with it; the game sets none).
    using Observer = std::function<void(const HttpRequest&, bool blocking)>;
    void SetObserver(Observer observer) { observer_ = std::move(observer); }
    // Requests started since the client was made.
    std::uint64_t Started() const { return started_; }

  private:
    struct Transfer;
    void Finish(Transfer& t, int code);

    void* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
    Observer observer_;
    std::uint64_t started_ = 0;
};

}  // namespace engine
