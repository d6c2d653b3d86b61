// Sending: the asynchronous batch send with its back-off, the authentication, and the blocking
// drains on pause and quit.
//
// Events leave the queue only once the server accepted the batch that holds them, and the
// queue file is rewritten after each such batch. A batch keeps one compressed body for all its
// tries, so a server that stores by event_id sees the same bytes again after a lost reply.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Http.h"

namespace OrvoGameAnalytics {

namespace {

// Sends queued events as gzip-compressed batches in two ways that share the queue, the token and
// the scheme flag. Flush starts a coroutine that authenticates when no token is held, posts one
// batch and retries with growing waits. The pause and quit drains use blocking calls instead and
// stop at the first failure. A batch is a copy of the front of the queue, and success erases that
// many events from the front, so isSending must admit one sender at a time. MaySend is asked
// before a request is made.
struct ServerChoiceSlot {
    std::optional<OGA_SDK_Manager::ServerChoice> choice;
};

// The reply of the authentication: {"status":"success","token":"...","expires_in":N}.
struct AuthResponse {
    std::string status;
    std::string token;
    long long expires_in = 0;
};

// Nullopt when the text is not an object of that shape (members matched by name, others
// ignored); `why` then says what was wrong.
std::optional<AuthResponse> ParseAuthResponse(const std::string& text, std::string* why = nullptr) {
    try {
        const nlohmann::json doc = nlohmann::json::parse(text);
        // Thrown inside the try so that this case and malformed JSON leave by the same catch and
        // fill `why` alike.
        if (!doc.is_object()) throw std::runtime_error("the reply is not a JSON object");
        AuthResponse out;
        // A missing or wrongly typed member keeps its default instead of failing the parse. A
        // reply such as {"status":1} therefore gives an empty status, which callers treat as a
        // refusal because it is not "success".
        if (auto it = doc.find("status"); it != doc.end() && it->is_string())
            out.status = it->get<std::string>();
        if (auto it = doc.find("token"); it != doc.end() && it->is_string())
            out.token = it->get<std::string>();
        if (auto it = doc.find("expires_in"); it != doc.end() && it->is_number_integer())
            out.expires_in = it->get<long long>();
        return out;
    } catch (const std::exception& ex) {
        if (why) *why = ex.what();
        return std::nullopt;
    }
}

// The condition of a wait on a request in flight; the routine's own handle keeps it alive.
std::function<bool()> Finished(const engine::HttpCall* call) {
    return [call] { return call->Done(); };
}

double BackOff(int retry) {
    // Callers raise the counter before asking, so the waits begin at 2 seconds and go on with 4
    // and 8.
    return std::ldexp(1.0, retry);
}  // 2^retry seconds

// The message of an HTTP error as the drains' lines carry it.
std::string ServerErrorMessage(long status) {
    std::string name = OGA_SDK_Manager::StatusName(status);
    // For 503 this gives "The remote server returned an error: (503) ServiceUnavailable."
    return "The remote server returned an error: (" + std::to_string(status) + ") " + name + ".";
}

}  // namespace

// Turns a status code into the name used in log lines. A code without a case comes back as its
// digits, so 418 gives "418" and the result is never empty.
std::string OGA_SDK_Manager::StatusName(long status) {
    switch (status) {
        case 100:
            return "Continue";
        case 101:
            return "SwitchingProtocols";
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 203:
            return "NonAuthoritativeInformation";
        case 204:
            return "NoContent";
        case 205:
            return "ResetContent";
        case 206:
            return "PartialContent";
        case 300:
            return "MultipleChoices";
        case 301:
            return "MovedPermanently";
        case 302:
            return "Found";
        case 303:
            return "SeeOther";
        case 304:
            return "NotModified";
        case 305:
            return "UseProxy";
        case 307:
            return "TemporaryRedirect";
        case 308:
            return "PermanentRedirect";
        case 400:
            return "BadRequest";
        case 401:
            return "Unauthorized";
        case 402:
            return "PaymentRequired";
        case 403:
            return "Forbidden";
        case 404:
            return "NotFound";
        case 405:
            return "MethodNotAllowed";
        case 406:
            return "NotAcceptable";
        case 407:
            return "ProxyAuthenticationRequired";
        case 408:
            return "RequestTimeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 411:
            return "LengthRequired";
        case 412:
            return "PreconditionFailed";
        case 413:
            return "RequestEntityTooLarge";
        case 414:
            return "RequestUriTooLong";
        case 415:
            return "UnsupportedMediaType";
        case 416:
            return "RequestedRangeNotSatisfiable";
        case 417:
            return "ExpectationFailed";
        case 421:
            return "MisdirectedRequest";
        case 422:
            return "UnprocessableEntity";
        case 423:
            return "Locked";
        case 424:
            return "FailedDependency";
        case 426:
            return "UpgradeRequired";
        case 428:
            return "PreconditionRequired";
        case 429:
            return "TooManyRequests";
        case 431:
            return "RequestHeaderFieldsTooLarge";
        case 451:
            return "UnavailableForLegalReasons";
        case 500:
            return "InternalServerError";
        case 501:
            return "NotImplemented";
        case 502:
            return "BadGateway";
        case 503:
            return "ServiceUnavailable";
        case 504:
            return "GatewayTimeout";
        case 505:
            return "HttpVersionNotSupported";
        case 507:
            return "InsufficientStorage";
        case 511:
            return "NetworkAuthenticationRequired";
        default:
            return std::to_string(status);
    }
}

// Compresses the whole input in a single deflate call and throws when zlib cannot start or finish.
// SendBatch and SendBatchSynchronously both catch that and leave the events queued.
std::string OGA_SDK_Manager::CompressGzip(std::string_view rawData) {
    z_stream z{};
    // 15 window bits plus 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: the compressor could not start");
    std::string out;
    // deflateBound is the upper limit for output finished in one call, so no loop for a full
    // buffer is needed. The 32 bytes come on top of that limit.
    out.resize(deflateBound(&z, static_cast<uLong>(rawData.size())) + 32);
    // The cast is there because next_in is declared as a pointer to non-const data; deflate only
    // reads the input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rawData.data()));
    z.avail_in = static_cast<uInt>(rawData.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // The size is read before deflateEnd releases the stream. deflateEnd in turn comes before the
    // check below, so the compressor's memory is freed on failure as well.
    const std::size_t written = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("gzip: the stream did not close");
    // Cuts the buffer from the upper bound down to the bytes produced; otherwise the body would
    // end in padding after the gzip trailer.
    out.resize(written);
    return out;
}

// Only stores the choice. It reaches a manager when ApplyServerChoice runs, so a manager that has
// already applied one keeps its settings until it applies again.
void OGA_SDK_Manager::UseServer(engine::Engine& engine, ServerChoice choice) {
    engine.Shared<ServerChoiceSlot>().choice = std::move(choice);
}

// Accepts a host with or without a port and compares text only, without a name lookup. A name that
// merely resolves to a loopback address returns false.
bool OGA_SDK_Manager::IsLoopbackHost(std::string_view host) {
    std::string name(host);
    if (!name.empty() && name.front() == '[') {
        const auto close = name.find(']');
        if (close == std::string::npos) return false;
        // Takes what stands between the brackets and drops any port after them: "[::1]:8080"
        // becomes "::1".
        name = name.substr(1, close - 1);
    } else if (const auto colon = name.find(':');
               colon != std::string::npos && name.find(':', colon + 1) == std::string::npos) {
        // Exactly one colon separates a port, so "localhost:8080" becomes "localhost". An IPv6
        // address without brackets has several colons and stays whole, so a bare "::1" still
        // matches below.
        name = name.substr(0, colon);
    }
    if (name == "localhost" || name == "::1") return true;
    // 127.a.b.c with four decimal parts.
    int parts = 0, value = -1;
    for (char c : name + ".") {
        if (c == '.') {
            // A value of -1 means no digit was seen since the last dot, which rejects empty parts
            // as in "127..0.1".
            if (value < 0 || value > 255) return false;
            if (parts == 0 && value != 127) return false;
            ++parts;
            value = -1;
        } else if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            // Checked after each digit, so a long run of digits is rejected before the int can
            // overflow.
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    // Short forms such as "127.1" have only two parts and are refused, as is anything with five or
    // more.
    return parts == 4;
}

// Copies a stored choice over the manager's own settings. Without a stored choice nothing changes.
void OGA_SDK_Manager::ApplyServerChoice() {
    auto& slot = engine().Shared<ServerChoiceSlot>();
    if (!slot.choice) return;
    serverHost = slot.choice->host;
    // The key is replaced only when the choice carries one, whereas the host and the transport
    // flag are taken over in any case.
    if (slot.choice->apiKey) apiKey = slot.choice->apiKey;
    allowInsecureTransport = slot.choice->allowInsecureTransport;
}

std::string OGA_SDK_Manager::Address(bool https, const char* path) const {
    // An empty result means no host is set. MaySend tests the same condition, so callers that ask
    // it first do not build a request without an address.
    if (serverHost.empty()) return {};
    return std::string(https ? httpsStr : httpStr) + serverHost + path;
}

// Decides whether a request may be made over the given scheme, and logs the reason when it may
// not. It needs a host and a non-empty key, and for plain http also allowInsecureTransport.
bool OGA_SDK_Manager::MaySend(bool https) {
    if (serverHost.empty() || !apiKey || apiKey->empty()) {
        // Said once per manager, because this is asked again for each send attempt and drain pass.
        if (!noServerSaid_) {
            noServerSaid_ = true;
            OGA_Logger::LogDebug(
                engine(), "No analytics server is set (serverHost or apiKey is empty): events stay queued.");
        }
        return false;
    }
    if (!https && !allowInsecureTransport) {
        OGA_Logger::LogWarning(engine(), "Not sent: " + std::string(httpStr) + serverHost +
                                             " would carry the key and the events in the clear, and "
                                             "allowInsecureTransport is off.");
        return false;
    }
    return true;
}

// The key travels in a header and the body is left empty. The scheme is a parameter because
// AuthenticateToServer tries both before isHttps is settled.
engine::HttpRequest OGA_SDK_Manager::AuthRequest(bool https) const {
    engine::HttpRequest r;
    r.url = Address(https, kInitPath);
    r.headers.emplace_back("X-API-KEY", apiKey.value_or(""));
    return r;
}

engine::HttpRequest OGA_SDK_Manager::BatchRequest(bool https, const std::string& body) const {
    engine::HttpRequest r;
    r.url = Address(https, kEventsPath);
    r.headers.emplace_back("Content-Type", "application/json");
    r.headers.emplace_back("Content-Encoding", "gzip");
    // The token is read when the request is built. A retry after a new authentication thus carries
    // the new token around the same compressed body.
    r.headers.emplace_back("Authorization", "Bearer " + jwtToken);
    r.body = body;
    return r;
}

// --- Asynchronous ------------------------------------------------------------------------------

void OGA_SDK_Manager::Flush() {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // Testing and setting isSending under one lock keeps two callers from both starting a send
        // of the same front events.
        if (isQuitting || isSending || queue.empty()) return;
        isSending = true;
    }
    if (!StartBackgroundRoutine(SendBatch())) {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // The routine did not start, so nothing else would release the flag, and later flushes and
        // drains would return at their first check.
        isSending = false;
    }
}

engine::Routine OGA_SDK_Manager::SendBatch() {
    std::vector<OGA_EventModel> batch;
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // The clamp matters before the cast: a batchSize of -1 would become the largest size_t and
        // take the whole queue. With 100 events queued and a batchSize of 20, n is 20.
        const std::size_t n = std::min(queue.size(), static_cast<std::size_t>(std::max(batchSize, 0)));
        // Copied, not moved: the events stay queued until the server accepts them, and new ones
        // can be added at the back during the waits.
        batch.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
    }
    // The body is made when a request is first made: a game without a server (bots, tests)
    // queues events without ever encoding them.
    std::string body;
    bool encoded = false;
    int currentRetry = 0;
    bool success = false;
    for (;;) {
        // Counts retries after the first try. With maxRetry 3 and requests that keep failing,
        // tries happen at 0, 1, 2 and 3 with waits of 2, 4 and 8 seconds between them; the counter
        // then reaches 4 and the send is given up.
        if (currentRetry > maxRetry || success) {
            std::lock_guard<std::recursive_mutex> hold(_lock);
            isSending = false;
            co_return;
        }
        // Tested on each turn, because a 401 further down clears the token. A failed
        // authentication uses up a retry just as a failed batch does.
        if (jwtToken.empty()) {
            engine::RoutineHandle auth = StartBackgroundRoutine(AuthenticateToServer());
            co_await auth;
            if (jwtToken.empty()) {
                currentRetry += 1;
                co_await engine::WaitForSeconds(BackOff(currentRetry));
                continue;
            }
        }
        std::shared_ptr<engine::HttpCall> call;
        // Read only after authentication, which sets isHttps to the scheme that answered. Read
        // earlier, it could send the batch over the wrong one.
        const bool https = isHttps;
        if (MaySend(https)) {
            if (!encoded) {
                std::string failure;
                try {
                    body = CompressGzip(OGA_UtilitySDK::SerializeList(batch));
                    encoded = true;
                } catch (const std::exception& ex) {
                    failure = ex.what();
                }
                if (!encoded) {
                    OGA_Logger::LogError(engine(), "Server Error: " + failure + " | Response: ");
                    std::lock_guard<std::recursive_mutex> hold(_lock);
                    // Encoding the same events again would fail the same way, so there is no
                    // retry. The flag has to be released here, since this exit bypasses the one at
                    // the top of the loop.
                    isSending = false;
                    co_return;
                }
            }
            call = engine().http().PostAsync(BatchRequest(https, body));
        }
        if (call) {
            // A named awaitable holding a plain pointer: GCC 12 can destroy a co_await's temporaries
            // twice, and a copied shared_ptr among them would free the call under our feet.
            engine::WaitUntil answered(Finished(call.get()));
            co_await answered;
        }
        const bool made = call != nullptr;
        // The response is copied because the call that owns it is released on the next line.
        const engine::HttpResponse response = made ? call->Response() : engine::HttpResponse{};
        call.reset();
        if (response.Succeeded()) {
            success = true;
            {
                std::lock_guard<std::recursive_mutex> hold(_lock);
                // The lock was not held during the request, so the queue may be shorter than when
                // the batch was copied; the minimum keeps the erase within range.
                const std::size_t n = std::min(batch.size(), queue.size());
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
            }
            SaveQueue();
            OGA_Logger::LogDebug(engine(), "Batch sent successfully. ");
            // Goes back to the top of the loop, where success releases isSending and ends the
            // routine.
            continue;
        }
        if (response.replied && response.status == 401) {
            OGA_Logger::LogWarning(engine(), "JWT Token expired. Clearing token and retrying...");
            // With the token gone, the next turn authenticates again before it resends the batch.
            // The 401 still counts as a retry, so a server that keeps refusing cannot hold the
            // loop forever.
            jwtToken.clear();
        } else if (!made) {
            // Refused before it was made (no server, or plain http not allowed): said already.
        } else {
            OGA_Logger::LogWarning(engine(),
                                   "Server Error: " + response.error + " | Response: " + response.body);
        }
        currentRetry += 1;
        // After the last allowed try there is no wait, and isSending is released at once.
        if (currentRetry <= maxRetry) {
            co_await engine::WaitForSeconds(BackOff(currentRetry));
        }
    }
}

// Obtains a token over https and falls back to plain http. It returns no result: the caller looks
// at jwtToken, and isHttps records which scheme worked.
engine::Routine OGA_SDK_Manager::AuthenticateToServer() {
    // An authentication already in flight is not joined. The second caller returns at once, finds
    // the token still empty and waits out its back-off.
    if (isAuthenticating) co_return;
    isAuthenticating = true;
    bool isSuccess = false;

    std::shared_ptr<engine::HttpCall> call;
    if (MaySend(true)) call = engine().http().PostAsync(AuthRequest(true));
    if (call) {
        // A named awaitable holding a plain pointer: GCC 12 can destroy a co_await's temporaries
        // twice, and a copied shared_ptr among them would free the call under our feet.
        engine::WaitUntil answered(Finished(call.get()));
        co_await answered;
        if (call->Response().Succeeded()) {
            // A successful HTTP status is not enough; the body must also say "success". Otherwise
            // the plain attempt below gets its turn.
            if (auto reply = ParseAuthResponse(call->Response().body); reply && reply->status == "success") {
                jwtToken = reply->token;
                OGA_Logger::LogDebug(engine(), "Authenticated successfully. Token received.");
                isHttps = true;
                isSuccess = true;
            }
        }
        // Needed before the fallback: if MaySend refuses plain http, `call` must be empty, or the
        // finished https call would be read as the answer to the second attempt.
        call.reset();
    }

    // The fallback also covers an https reply that was refused or could not be parsed. Without a
    // host or key it is skipped, since both schemes need them.
    if (!isSuccess && !serverHost.empty() && apiKey && !apiKey->empty()) {
        if (MaySend(false)) call = engine().http().PostAsync(AuthRequest(false));
        if (call) {
            // A named awaitable holding a plain pointer: GCC 12 can destroy a co_await's temporaries
            // twice, and a copied shared_ptr among them would free the call under our feet.
            engine::WaitUntil answered(Finished(call.get()));
            co_await answered;
            const engine::HttpResponse& r = call->Response();
            if (r.Succeeded()) {
                if (auto reply = ParseAuthResponse(r.body); reply && reply->status == "success") {
                    jwtToken = reply->token;
                    OGA_Logger::LogDebug(engine(), "Authenticated successfully. Token received.");
                    // Later batches and blocking authentications follow this flag, so they use
                    // plain http until an https authentication succeeds.
                    isHttps = false;
                }
            } else {
                OGA_Logger::LogError(engine(), "Authentication failed: " + r.error);
            }
            call.reset();
        }
    }
    // While this flag stays set, each later authentication returns at its first line, so both the
    // success and the failure paths have to come through here.
    isAuthenticating = false;
}

// --- Blocking ------------------------------------------------------------------------------------

bool OGA_SDK_Manager::AuthenticateSynchronously() {
    try {
        // Uses only the scheme already recorded in isHttps. Unlike the coroutine it does not try
        // the other one, so a drain spends at most one blocking request on authentication per
        // batch.
        if (!MaySend(isHttps)) return false;
        const engine::HttpResponse r = engine().http().PostBlocking(AuthRequest(isHttps));
        if (r.NetworkError()) {
            OGA_Logger::LogWarning(engine(), "Sync auth failed: " + r.error);
            return false;
        }
        if (r.HttpError()) {
            OGA_Logger::LogWarning(engine(), "Sync auth failed: " + ServerErrorMessage(r.status));
            return false;
        }
        std::string why;
        auto reply = ParseAuthResponse(r.body, &why);
        if (!reply) {
            OGA_Logger::LogWarning(engine(), "Sync auth failed: " + why);
            return false;
        }
        // A well-formed reply with another status ends here without a log line, and the old token
        // value is left as it was.
        if (reply->status != "success") return false;
        jwtToken = reply->token;
        return true;
    } catch (const std::exception& ex) {
        OGA_Logger::LogWarning(engine(), std::string("Sync auth failed: ") + ex.what());
    }
    return false;
}

// Makes one attempt at one batch. True tells the drain that it may erase these events; on false,
// exceptions included, they must stay in the queue.
bool OGA_SDK_Manager::SendBatchSynchronously(const std::vector<OGA_EventModel>& batch) {
    try {
        // Authentication comes before BatchRequest, which puts jwtToken into the header.
        if (jwtToken.empty() && !AuthenticateSynchronously()) return false;
        const std::string body = CompressGzip(OGA_UtilitySDK::SerializeList(batch));
        if (!MaySend(isHttps)) return false;
        const engine::HttpResponse r = engine().http().PostBlocking(BatchRequest(isHttps, body));
        if (r.NetworkError()) {
            OGA_Logger::LogWarning(engine(), "Sync flush web error: " + r.error);
            return false;
        }
        if (r.HttpError()) {
            if (r.status == 401) {
                OGA_Logger::LogWarning(engine(),
                                       "JWT expired during quit flush. Token cleared. Response: " + r.body);
                // No second try in this call. The drain stops on the false result, and the next
                // send authenticates because the token is empty.
                jwtToken.clear();
                return false;
            }
            OGA_Logger::LogWarning(engine(), "Sync flush web error: " + ServerErrorMessage(r.status) +
                                                 " | Status: " + StatusName(r.status) +
                                                 " | Response: " + r.body);
            return false;
        }
        // Only 200 counts as accepted here. Any other status that gets this far is logged and
        // returns false, so the batch remains queued.
        if (r.status == 200) {
            OGA_Logger::LogDebug(engine(), "Sync batch sent successfully. ");
            return true;
        }
        OGA_Logger::LogWarning(
            engine(), "Sync batch failed. Status: " + StatusName(r.status) + " | Response: " + r.body);
        return false;
    } catch (const std::exception& ex) {
        OGA_Logger::LogError(engine(), std::string("Sync flush error: ") + ex.what());
    }
    return false;
}

namespace {

using Stopwatch = std::chrono::steady_clock;

}  // namespace

// At most 5 batches or 2 seconds: with a batchSize of 20, up to 100 events leave the queue.
void OGA_SDK_Manager::TryFlushQueueOnPause() { DrainSynchronously(5, std::chrono::milliseconds(2000), false); }

// Quitting gets a larger allowance of 50 batches or 6 seconds, and a failure is logged as a quit
// failure.
void OGA_SDK_Manager::TryFlushQueueOnQuit() { DrainSynchronously(50, std::chrono::milliseconds(6000), true); }

// The pause and quit drains: blocking batches until the queue is empty, a batch fails, or the
// passes or the time run out; the queue is saved after every accepted batch and at the end.
void OGA_SDK_Manager::DrainSynchronously(int passes, std::chrono::milliseconds budget, bool onQuit) {
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // If an asynchronous send is under way, the drain leaves at once. Both would copy the same
        // front events, and each success would erase from the front, so the second erase would
        // remove events that were not sent.
        if (queue.empty() || isSending) return;
        isSending = true;
    }
    // The time is compared only between passes. A blocking request begun just inside the budget
    // still runs to its own end, so the total can exceed it.
    const auto started = Stopwatch::now();
    try {
        // Without a server there is nothing to try: the drain only leaves the queue saved.
        for (int pass = 0; MaySend(true) && pass < passes && Stopwatch::now() - started < budget; ++pass) {
            std::vector<OGA_EventModel> batch;
            {
                std::lock_guard<std::recursive_mutex> hold(_lock);
                // An earlier pass may have emptied the queue; without this check an empty batch
                // would be posted.
                if (queue.empty()) break;
                const std::size_t n =
                    std::min(queue.size(), static_cast<std::size_t>(std::max(batchSize, 0)));
                batch.assign(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
            }
            if (!SendBatchSynchronously(batch)) {
                if (onQuit) OGA_Logger::LogWarning(engine(), "Sync flush failed on quit. Saving remaining queue...");
                break;
            }
            {
                std::lock_guard<std::recursive_mutex> hold(_lock);
                // The blocking request ran without the lock, so the size is checked again before
                // erasing.
                const std::size_t n = std::min(batch.size(), queue.size());
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
            }
            // Saved per batch so that a process killed later in the drain does not load accepted
            // events again at the next launch.
            SaveQueue();
        }
    } catch (const std::exception& ex) {
        // Caught here so that the final save and the release of isSending below are still reached.
        OGA_Logger::LogError(engine(), std::string(onQuit ? "TryFlushQueueOnQuit error: " : "TryFlushQueueOnPause error: ") +
                                           ex.what());
    }
    // Also covers a drain in which no pass ran or the first batch failed. The flag is released
    // only afterwards, so another sender cannot start before this save is done.
    SaveQueue();
    std::lock_guard<std::recursive_mutex> hold(_lock);
    isSending = false;
}

}  // namespace OrvoGameAnalytics
