#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/OGA_Enums.h"
#include "analytics/OGA_EventModel.h"
#include "analytics/OGA_Parameters.h"
#include "engine/Component.h"
#include "engine/Http.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace OrvoGameAnalytics {

class OGA_ErrorHandler;
class OGA_HealthHandler;

// The analytics SDK's one long-lived component: it sits on an object of the first scene
// (beside an OGA_ErrorHandler and an OGA_HealthHandler), survives every scene load and owns
// the settings, the player id, the event queue and its file, the session and the periodic
// flush.
//
// "Static" here means one per engine: Instance(engine) is the manager of that engine, null
// until the first one wakes and again once it is destroyed. A second manager that wakes while
// one exists destroys its own object and does nothing else.
//
// Settings are public fields, set before Awake: by the object's authored fields when content
// places it (the game's are content/templates/OGA_SDK_Manager.json), or by code; the defaults
// are a new manager's values.
//
// Sessions: one starts at launch (closing first, by a replayed "session_end", one that an app
// killed while paused left open), a pause of sessionTimeoutMinutes or more ends it, and quit
// ends it. With AutoSessionHandling off only StartSession/EndSession open and close them.
//
// The queue file holds the whole queue as one event-list document. It is replaced atomically
// (a crash never leaves it torn), saved on pause, after accepted batches and drains, and at
// each automatic flush tick when the queue changed since the last save, so a crash in the
// foreground loses at most one flush interval of events. A damaged file is read as far as it
// goes and kept aside as "OGA_Sdk_Queue.json.corrupt-<n>" (the newest three) before it is
// replaced. Without a data directory the queue lives in memory only.
class OGA_SDK_Manager : public engine::Component {
public:
    static constexpr const char* kQueueFileName = "OGA_Sdk_Queue.json";
    static constexpr const char* kCorruptSuffix = ".corrupt-";
    static constexpr int kCorruptCopiesKept = 3;
    // The request paths on the analytics server, whose host is a setting.
    static constexpr const char* kInitPath = "/gameanalytics/sdk-serverside-apis/init.php";
    static constexpr const char* kEventsPath = "/gameanalytics/sdk-serverside-apis/api.php";
    static constexpr const char* httpsStr = "https://";
    static constexpr const char* httpStr = "http://";

    // Preference keys, spelled as the game's list spells them.
    static constexpr const char* kPlayerIdKey = "analytics_player_id";
    static constexpr const char* kSessionWasActiveKey = "session_was_active";
    static constexpr const char* kLastPauseTimeKey = "last_pause_time";
    static constexpr const char* kLastSessionIdKey = "Last_session_id";
    static constexpr const char* kLastTimestampKey = "last_Timestamp";

    // Settings, in declared order.
    std::optional<std::string> apiKey;  // null: none configured
    bool isHttps = true;
    int batchSize = 10;
    float flushInterval = 10;  // seconds of game time
    int maxRetry = 5;
    bool sendAutoVersion = false;
    std::string buildVersion = "0.0.1";
    // Values accepted by the list checks of business and resource events; exact,
    // case-sensitive matches.
    std::vector<std::string> ResourceCurrency;
    std::vector<std::string> ResourceType;
    std::vector<std::string> StoreType;
    int maxStoredErrors = 100;
    int maxStackTraceLength = 1000;
    int reportIntervalSeconds = 60;
    bool isOnErrorHandler = true;
    float sessionTimeoutMinutes = 10;
    float sendHealthInterval = 60;  // seconds
    // The analytics server: its host (with a port if not the scheme's own, no scheme, no path).
    // Empty, or no apiKey: nothing is sent and events wait in the queue and its file.
    std::string serverHost;
    // Plain http:// requests (the fallback after a failed https authentication, and batches and
    // synchronous authentication while isHttps is false) carry the key and every event in the
    // clear, so they are made only while this is on: for a development server on loopback.
    bool allowInsecureTransport = false;

    // Guards queue and isSending. Re-entrant: a flush under the lock may save the queue,
    // which takes it again.
    std::recursive_mutex _lock;
    std::deque<OGA_EventModel> queue;  // not yet acknowledged by the server, oldest first
    bool isSending = false;
    std::string jwtToken;
    bool isAuthenticating = false;
    LogMode logMode = LogMode::Off;
    bool isSessionActive = false;
    bool AutoSessionHandling = true;
    // Guards the session flags below. Re-entrant: a pause handled under it saves and logs,
    // and may end the session, which takes it again.
    std::recursive_mutex _sessionLock;
    bool isHandlingLifecycleEvent = false;
    bool isAppPause = false;
    engine::RoutineHandle sessionTimeoutRoutine;
    bool isSessionTerminatedInPause = false;
    bool isQuitting = false;
    engine::Ref<OGA_ErrorHandler> errorHandler;
    engine::Ref<OGA_HealthHandler> healthHandler;
    std::optional<std::chrono::system_clock::time_point> pauseStartTime;

    template <class C>
    static void Describe(C& c) {
        c.Field("apiKey", &OGA_SDK_Manager::apiKey);
        c.Field("isHttps", &OGA_SDK_Manager::isHttps);
        c.Field("batchSize", &OGA_SDK_Manager::batchSize);
        c.Field("flushInterval", &OGA_SDK_Manager::flushInterval);
        c.Field("maxRetry", &OGA_SDK_Manager::maxRetry);
        c.Field("sendAutoVersion", &OGA_SDK_Manager::sendAutoVersion);
        c.Field("buildVersion", &OGA_SDK_Manager::buildVersion);
        c.Field("ResourceCurrency", &OGA_SDK_Manager::ResourceCurrency);
        c.Field("ResourceType", &OGA_SDK_Manager::ResourceType);
        c.Field("StoreType", &OGA_SDK_Manager::StoreType);
        c.Field("maxStoredErrors", &OGA_SDK_Manager::maxStoredErrors);
        c.Field("maxStackTraceLength", &OGA_SDK_Manager::maxStackTraceLength);
        c.Field("reportIntervalSeconds", &OGA_SDK_Manager::reportIntervalSeconds);
        c.Field("isOnErrorHandler", &OGA_SDK_Manager::isOnErrorHandler);
        c.Field("sessionTimeoutMinutes", &OGA_SDK_Manager::sessionTimeoutMinutes);
        c.Field("sendHealthInterval", &OGA_SDK_Manager::sendHealthInterval);
        c.Field("serverHost", &OGA_SDK_Manager::serverHost);
        c.Field("allowInsecureTransport", &OGA_SDK_Manager::allowInsecureTransport);
        c.Field("logMode", &OGA_SDK_Manager::logMode);
        c.Field("AutoSessionHandling", &OGA_SDK_Manager::AutoSessionHandling);
        c.Call("StartSession", &OGA_SDK_Manager::StartSession);
        c.Call("EndSession", &OGA_SDK_Manager::EndSession);
    }

    OGA_SDK_Manager() = default;
    // A copy has the settings (the authored fields) and nothing of the state: no queue, no
    // session, no handlers; it starts as a new manager would when it wakes.
    OGA_SDK_Manager(const OGA_SDK_Manager& other);
    OGA_SDK_Manager& operator=(const OGA_SDK_Manager&) = delete;

    static OGA_SDK_Manager* Instance(engine::Engine& engine);

    // A server chosen for this engine's run (the command line's development server): the
    // manager takes it over its authored settings when it wakes.
    struct ServerChoice {
        std::string host;
        std::optional<std::string> apiKey;  // nullopt: keep the authored key
        bool allowInsecureTransport = false;
    };
    static void UseServer(engine::Engine& engine, ServerChoice choice);
    // A host that names this machine: localhost, 127.0.0.0/8 or ::1, with or without a port.
    static bool IsLoopbackHost(std::string_view host);

    // The queue file in the app's data directory (empty without one).
    std::filesystem::path FilePath() const;
    // The version reported with sessions.
    std::string CurrentVersion() const;

    // Player id, queue, handlers, the previous run's pause record, authentication and the
    // first session. Called once, when the manager wakes.
    void Initialize();

    // Appends the event (giving it an id if it has none) under the queue lock; a queue that
    // reaches batchSize is flushed.
    void Add(OGA_EventModel event);

    // The events of the queue file, each with an id; empty (with a warning) when it cannot be
    // read. A damaged file is kept aside first.
    std::vector<OGA_EventModel> LoadQueue();
    // Writes the whole queue over the file, or deletes the file when the queue is empty.
    void SaveQueue();

    bool IsResourceCurrencyRegistered(std::string_view currency) const;
    bool IsResourceTypeRegistered(std::string_view itemType) const;
    bool IsStoreTypeRegistered(std::string_view storeType) const;

    // Manual session control: only with AutoSessionHandling off.
    void StartSession();
    void EndSession();
    // Open or close a session whatever the handling mode; no-ops when already so.
    void InternalStartSession();
    void InternalEndSession();
    // The "session_end" of a session that the last run left open while paused, with the
    // stored session id and time.
    void SimulateEndSession();
    // The current pause has lasted sessionTimeoutMinutes or more.
    bool HasSessionTimeout() const;
    void StartPauseTimer();
    void HandleAppResume();
    // The session start's parameters: the device as the platform describes it.
    OGA_Parameters GetDeviceMetadata();

    // Sending (the transport). Flush starts one asynchronous batch send if none runs; the
    // drains run on pause and quit and always leave the queue saved.
    void Flush();
    void TryFlushQueueOnPause();
    void TryFlushQueueOnQuit();
    // Blocking sends of the drains: the batch (after an authentication when no token is
    // held) with 3000 ms time limits; true only for a 200 reply.
    bool SendBatchSynchronously(const std::vector<OGA_EventModel>& batch);
    bool AuthenticateSynchronously();
    // A gzip stream (RFC 1952, default compression) of the bytes.
    static std::string CompressGzip(std::string_view rawData);
    // The name of an HTTP status as the SDK's lines write it ("NotFound"), or its number.
    static std::string StatusName(long status);

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;

private:
    // Every flushInterval seconds of game time: the queue saved if it changed, then flushed.
    engine::Routine AutoFlush();
    engine::Routine SessionTimeoutCheck();
    engine::Routine SendBatch();
    engine::Routine AuthenticateToServer();
    // The pause and quit drains' passes (see TryFlushQueueOnPause).
    void DrainSynchronously(int passes, std::chrono::milliseconds budget, bool onQuit);
    // The full address of a request path under the scheme; empty when the server is not set.
    std::string Address(bool https, const char* path) const;
    // Whether a request may go to that scheme: the server set, and http:// allowed. A refusal
    // says why (a missing server once, at debug level; plain http with a warning each time).
    bool MaySend(bool https);
    engine::HttpRequest AuthRequest(bool https) const;
    engine::HttpRequest BatchRequest(bool https, const std::string& body) const;
    void ApplyServerChoice();
    bool noServerSaid_ = false;
    void QuitSequence();
    // A file that did not read whole is copied aside, the oldest copies beyond the kept
    // number removed; says where it went, or why it could not.
    std::string KeepDamagedQueueFile(const std::string& text);

    // What the queue held at its last save (or load): its length and its first and last ids.
    // Events are appended at the back and leave from the front, and ids are unique, so any
    // change shows here without every writer of the queue having to say so.
    struct QueueMark {
        std::size_t size = 0;
        std::string front, back;
        bool operator==(const QueueMark&) const = default;
    };
    QueueMark MarkOfQueue() const;
    QueueMark savedMark_;
};

}  // namespace OrvoGameAnalytics
