/*
 * Sends HTTP POSTs through libcurl, either step by step on a shared multi handle or in one
 * blocking call. Both ways configure their handle in Prepare and normally turn its result into a
 * response in Conclude. An asynchronous request is queued by PostAsync, moved along by Advance and
 * closed by Finish, which fills the caller's HttpCall if somebody still holds it. Without calls to
 * Advance, no queued request makes progress. A blocking request adds callbacks that watch its time
 * limits and can abort it.
 */
#include "engine/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {

namespace {

// libcurl's global setup must precede its other use; the once flag lets several clients be
// constructed while running it a single time.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl may deliver a body in several pieces, so each is appended. Returning anything but the
// full byte count would make it abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// What every request of the game shares: one connection each, no proxy, http and https only,
// no redirects, certificates always checked against the system's store.
curl_slist* Prepare(CURL* easy, const HttpRequest& request, std::string& body, char* errorBuffer) {
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
    // The explicit size lets a body hold zero bytes; without it libcurl would measure the body
    // with strlen. Neither this nor the data pointer copies the body.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // an empty proxy: none, not even from the environment
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // No "Expect: 100-continue" pause before larger bodies, and no keep-alive asked for.
    headers = curl_slist_append(headers, "Expect:");
    headers = curl_slist_append(headers, "Connection: close");
    // The handle only borrows this list, so the caller gets it back and must free it once the
    // transfer is over.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return headers;
}

// CURLE_OK only means that the exchange completed: a 404 still counts as replied, keeps its body
// and gets the error "HTTP 404", while an unfollowed 302 has no error text yet does not count as
// succeeded.
void Conclude(CURL* easy, CURLcode code, const char* errorBuffer, HttpResponse& out) {
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        out.replied = status > 0;
        out.status = status;
        if (!out.replied)
            out.error = "no reply";
        else if (status >= 400)
            out.error = "HTTP " + std::to_string(status);
        return;
    }
    // Part of a body may have arrived before the failure; it is dropped so that a network error
    // never carries half a reply.
    out.replied = false;
    out.status = 0;
    out.body.clear();
    out.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    out.error = (errorBuffer && *errorBuffer) ? errorBuffer : curl_easy_strerror(code);
}

}  // namespace

// Held by unique_ptr because libcurl keeps raw pointers to the body, the error buffer and the
// struct itself, which must not move when transfers_ grows. The weak call reference lets Advance
// notice that the caller has let go.
struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;  // the body must live as long as the transfer
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::weak_ptr<HttpCall> call;
};

HttpClient::HttpClient() {
    GlobalInit();
    multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : transfers_) {
        // An easy handle has to leave the multi handle before it is cleaned up, and the multi
        // handle goes last.
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpCall> HttpClient::PostAsync(HttpRequest request) {
    auto call = std::make_shared<HttpCall>();
    ++started_;
    // Runs before the request is moved from below, so the observer sees it whole.
    if (observer_) observer_(request, false);
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->easy = curl_easy_init();
    if (!t->easy || !multi_) {
        // A request that cannot start comes back as a finished call with replied false, so a
        // waiting routine ends through its usual path.
        call->done_ = true;
        call->response_.error = "the HTTP client could not start a request";
        if (t->easy) curl_easy_cleanup(t->easy);
        return call;
    }
    t->headers = Prepare(t->easy, t->request, t->body, t->errorBuffer);
    curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kAsyncConnectLimit.count()));
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(kAsyncTotalLimit.count()));
    // Lets Advance get from a finished easy handle back to its Transfer.
    curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
    t->call = call;
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy) != CURLM_OK) {
        call->done_ = true;
        call->response_.error = "the HTTP client could not start a request";
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headers);
        return call;
    }
    transfers_.push_back(std::move(t));
    return call;
}

// Leaves the Transfer in transfers_ with a null easy handle as the mark for removal; Advance
// erases marked ones after its loops, so no loop loses its place.
void HttpClient::Finish(Transfer& t, int code) {
    if (auto call = t.call.lock()) {
        // The body moves before Conclude runs, because Conclude clears it on failure.
        call->response_.body = std::move(t.body);
        Conclude(t.easy, static_cast<CURLcode>(code), t.errorBuffer, call->response_);
        call->done_ = true;
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    t.easy = nullptr;
    t.headers = nullptr;
}

void HttpClient::Advance() {
    if (transfers_.empty()) return;
    CURLM* multi = static_cast<CURLM*>(multi_);
    // A call nobody waits for any more (its routine was stopped) is dropped.
    for (auto& t : transfers_)
        if (t->call.expired()) Finish(*t, CURLE_ABORTED_BY_CALLBACK);
    std::erase_if(transfers_, [](const auto& t) { return t->easy == nullptr; });
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        // The result is read out before Finish removes the handle, since that removal invalidates
        // msg.
        if (t) Finish(*t, msg->data.result);
    }
    std::erase_if(transfers_, [](const auto& t) { return t->easy == nullptr; });
}

std::size_t HttpClient::InFlight() const {
    return transfers_.size();
}

void HttpClient::WaitForActivity(std::chrono::milliseconds limit) {
    if (transfers_.empty()) return;
    int ready = 0;
    // Only waits; the transfers themselves move at the next Advance.
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(limit.count()), &ready);
}

namespace {

// The blocking request's clock: the reply must begin within one limit, and the exchange may
// not stall longer than the other.
struct BlockingWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    Clock::time_point lastMove = start;
    curl_off_t moved = 0;
    bool replied = false;
    bool overdue = false;
    HttpBlockingLimits limits;
};

// libcurl passes each header line here, the status line first, so the first call marks the start
// of the reply.
std::size_t NoteHeader(char*, std::size_t size, std::size_t count, void* watch) {
    static_cast<BlockingWatch*>(watch)->replied = true;
    return size * count;
}

// A nonzero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK; overdue records that a time
// limit was the cause.
int Progress(void* p, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* w = static_cast<BlockingWatch*>(p);
    const auto now = BlockingWatch::Clock::now();
    if (down + up != w->moved) {
        w->moved = down + up;
        w->lastMove = now;
    }
    // With both limits at 3000 ms, a reply that began at 2000 ms and last moved a byte at 2500 ms
    // is aborted at the first check after 5500 ms.
    if ((!w->replied && now - w->start > w->limits.response) || (now - w->lastMove > w->limits.readWrite)) {
        w->overdue = true;
        return 1;
    }
    return 0;
}

}  // namespace

HttpResponse HttpClient::PostBlocking(const HttpRequest& request, HttpBlockingLimits limits) {
    HttpResponse out;
    ++started_;
    if (observer_) observer_(request, true);
    CURL* easy = curl_easy_init();
    if (!easy) {
        out.error = "the HTTP client could not start a request";
        return out;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = Prepare(easy, request, out.body, errorBuffer);
    BlockingWatch watch;
    watch.limits = limits;
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.response.count()));
    // A hard bound as well, so a server that trickles its reply cannot hold the caller.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>((limits.response + limits.readWrite).count()));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, NoteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &watch);
    // Progress callbacks are off by default; without this line Progress would never run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &watch);
    const CURLcode code = curl_easy_perform(easy);
    // Handled apart from Conclude, which reports a timeout only for libcurl's own limit and would
    // leave timedOut false here.
    if (code == CURLE_ABORTED_BY_CALLBACK && watch.overdue) {
        out.replied = false;
        out.body.clear();
        out.timedOut = true;
        out.error =
            watch.replied ? "the reply stalled past its time limit" : "no reply within the time limit";
    } else {
        Conclude(easy, code, errorBuffer, out);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
    return out;
}

}  // namespace engine
