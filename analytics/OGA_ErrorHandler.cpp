/*
 * Gathers engine log lines into a batch of distinct messages and reports them as error events at
 * intervals. Enabling the component subscribes HandleLog to the log and starts the routine that
 * calls sendError. The batch and its index by message are guarded by _lock and must change
 * together.
 */
#include "analytics/OGA_ErrorHandler.h"

#include <algorithm>

#include "analytics/OGA_Analytics.h"
#include "engine/Engine.h"
#include "engine/Ref.h"

namespace OrvoGameAnalytics {

namespace {

// The first `limit` characters of UTF-8 text, never cutting one in two; nullopt when the text
// is no longer than that.
std::optional<std::size_t> CutAt(const std::string& text, std::size_t limit) {
    // Counts lead bytes only. "aéb" is four bytes; with limit 2 the third character starts at byte
    // 3, so 3 is returned and "aé" is kept.
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // a continuation byte
        if (chars == limit) return i;
        ++chars;
    }
    return std::nullopt;
}

}  // namespace

// Copies the settings only. The batch, subscription and routine belong to the original, and a
// mutex cannot be copied.
OGA_ErrorHandler::OGA_ErrorHandler(const OGA_ErrorHandler& other)
    : engine::Component(other),
      maxStoredErrors(other.maxStoredErrors),
      maxStackTraceLength(other.maxStackTraceLength),
      reportIntervalSeconds(other.reportIntervalSeconds),
      isOnErrorHandler(other.isOnErrorHandler) {}

int OGA_ErrorHandler::TypeOf(engine::Log::Kind kind) {
    switch (kind) {
        case engine::Log::Kind::Error:
            return kError;
        case engine::Log::Kind::Assert:
            return kAssert;
        case engine::Log::Kind::Warning:
            return kWarning;
        case engine::Log::Kind::Log:
            return kLog;
        case engine::Log::Kind::Exception:
            return kException;
    }
    return kLog;
}

// TypeOf yields just the five known types, so Info is left for other numbers.
ErrorSeverity OGA_ErrorHandler::SeverityOf(int type) {
    switch (type) {
        case kError:
        case kAssert:
            return ErrorSeverity::Error;
        case kWarning:
            return ErrorSeverity::Warning;
        case kLog:
            return ErrorSeverity::Debug;
        case kException:
            return ErrorSeverity::Critical;
        default:
            return ErrorSeverity::Info;
    }
}

void OGA_ErrorHandler::OnEnable() {
    StartErrorHandling();
}

void OGA_ErrorHandler::OnDisable() {
    EndErrorHandling();
}

void OGA_ErrorHandler::OnDestroy() {
    // Capture switched off while it ran is never ended by EndErrorHandling; the log must not
    // keep calling a handler that is gone.
    Unsubscribe();
}

void OGA_ErrorHandler::StartErrorHandling() {
    if (isStart || !isOnErrorHandler) return;
    // The handlers of a second manager, whose object goes at the end of this frame.
    if (gameObject().IsDestroyRequested()) return;
    isStart = true;
    // Overwriting a live handle would lose the means to end that subscription.
    Unsubscribe();
    // Holds a Ref and not a bare pointer, so a line arriving after the handler is gone is skipped.
    subscription_ =
        engine().log.Subscribe([self = engine::Ref<OGA_ErrorHandler>(this)](const engine::Log::Line& line) {
            if (OGA_ErrorHandler* h = self.get()) h->HandleLog(line.message, line.stack, TypeOf(line.kind));
        });
    reportRoutine = StartBackgroundRoutine(ReportBatchRoutine());
}

void OGA_ErrorHandler::EndErrorHandling() {
    if (!isStart || !isOnErrorHandler) return;
    isStart = false;
    Unsubscribe();
    if (reportRoutine) StopRoutine(reportRoutine);
    reportRoutine = {};
}

void OGA_ErrorHandler::Unsubscribe() {
    if (!subscription_ || !HasOwner()) return;
    engine().log.Unsubscribe(*subscription_);
    subscription_.reset();
}

void OGA_ErrorHandler::HandleLog(const std::string& logString, const std::string& stackTrace, int type) {
    // The SDK's own debug lines would report themselves without end.
    if (type == kLog && logString.find("[OGA]") != std::string::npos) return;
    // Recursive, so a line logged by the same thread under the lock does not deadlock.
    std::lock_guard<std::recursive_mutex> hold(_lock);
    // Matches on the message alone; repeats keep the first trace and type. This comes before the
    // limit, so a full batch still counts repeats.
    if (auto it = index_.find(logString); it != index_.end()) {
        ++errorBatch[it->second].second.Count;
        return;
    }
    if (static_cast<long long>(errorBatch.size()) >= maxStoredErrors) return;
    std::string trace = stackTrace;
    // A negative length counts as 0; cast directly, it would become a huge limit.
    if (auto cut = CutAt(trace, static_cast<std::size_t>(std::max(maxStackTraceLength, 0)))) {
        trace.resize(*cut);
        trace += kTruncatedMark;
    }
    // The size before push_back is the new entry's position.
    index_.emplace(logString, errorBatch.size());
    errorBatch.push_back({logString, ErrorData{std::move(trace), type, 1}});
}

void OGA_ErrorHandler::sendError() {
    std::vector<std::pair<std::string, ErrorData>> copy;
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        if (errorBatch.empty()) return;
        // Sending happens outside the lock and on a private copy, so errors logged meanwhile start
        // a new batch without disturbing the loop.
        copy.swap(errorBatch);
        index_.clear();
    }
    engine::Engine& e = engine();
    for (const auto& [message, data] : copy)
        OGA_Analytics::ErrorEvent(e, SeverityOf(data.Type), message + " \n " + data.StackTrace, data.Count);
}

void OGA_ErrorHandler::ForceSendErrorHistory() {
    if (!isOnErrorHandler) return;
    // Sent first, because EndErrorHandling does not flush the batch.
    sendError();
    EndErrorHandling();
}

engine::Routine OGA_ErrorHandler::ReportBatchRoutine() {
    for (;;) {
        // Waits before the first report and rereads the interval each round; the loop runs until
        // StopRoutine.
        co_await engine::WaitForSeconds(std::max(reportIntervalSeconds, 0.0f));
        sendError();
    }
}

}  // namespace OrvoGameAnalytics
