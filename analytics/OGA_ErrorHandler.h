#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analytics/OGA_Enums.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Routine.h"

namespace OrvoGameAnalytics {

// Listens to every line the app writes to the platform log, groups identical messages and
// reports them every reportIntervalSeconds of game time as "error:<severity>" events with the
// message (and its stack trace) and how often it came. The SDK's own debug lines ("[OGA]")
// are left out; its warnings and errors are reported like any other.
//
// It sits on the manager's object; the manager copies its settings in at initialisation and
// starts capture with each session, and a session's end sends what is held and stops it.
class OGA_ErrorHandler : public engine::Component {
public:
    // One distinct message since the last report.
    struct ErrorData {
        std::string StackTrace;  // of the first occurrence, possibly cut
        int Type = 0;            // the platform's log type of the first occurrence
        int Count = 0;
    };

    // The platform's log types, by value.
    static constexpr int kError = 0, kAssert = 1, kWarning = 2, kLog = 3, kException = 4;
    static constexpr const char* kTruncatedMark = "... [Truncated]";

    // Distinct messages by text, in the order of their first occurrence.
    std::vector<std::pair<std::string, ErrorData>> errorBatch;
    std::recursive_mutex _lock;  // guards errorBatch
    int maxStoredErrors = 100;
    int maxStackTraceLength = 1000;
    float reportIntervalSeconds = 60;  // game time
    bool isOnErrorHandler = true;
    engine::RoutineHandle reportRoutine;
    bool isStart = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("maxStoredErrors", &OGA_ErrorHandler::maxStoredErrors);
        c.Field("maxStackTraceLength", &OGA_ErrorHandler::maxStackTraceLength);
        c.Field("reportIntervalSeconds", &OGA_ErrorHandler::reportIntervalSeconds);
        c.Field("isOnErrorHandler", &OGA_ErrorHandler::isOnErrorHandler);
    }

    OGA_ErrorHandler() = default;
    // A copy (a template instantiated) starts with an empty batch and no capture of its own.
    OGA_ErrorHandler(const OGA_ErrorHandler& other);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void StartErrorHandling();
    void EndErrorHandling();
    // Called for every line of the platform log.
    void HandleLog(const std::string& logString, const std::string& stackTrace, int type);
    // Reports every held message and empties the batch.
    void sendError();
    // At a session's end: what is held is reported and capture stops.
    void ForceSendErrorHistory();

    static int TypeOf(engine::Log::Kind kind);
    static ErrorSeverity SeverityOf(int type);

private:
    engine::Routine ReportBatchRoutine();
    void Unsubscribe();

    std::optional<engine::Log::Subscription> subscription_;
    std::unordered_map<std::string, std::size_t> index_;  // message -> its place in errorBatch
};

}  // namespace OrvoGameAnalytics
