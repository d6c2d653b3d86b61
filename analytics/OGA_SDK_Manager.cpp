/*
 * Runs the manager's life from waking to quitting. Awake claims the engine's single instance slot,
 * then Initialize restores the player id and the saved queue, configures the handlers, closes a
 * leftover session and starts authentication. From then on events enter through Add, and both a
 * full batch and the periodic AutoFlush lead to Flush. Pause and quit callbacks drive the session
 * and drain the queue. The queue and isSending are used under _lock, the session flags under
 * _sessionLock.
 */
#include "analytics/OGA_SDK_Manager.h"

#include <algorithm>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Guid.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_Timestamp.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace OrvoGameAnalytics {

namespace {

struct InstanceSlot {
    engine::Ref<OGA_SDK_Manager> instance;
};

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// Written out because the mutexes cannot be copied and run state must not be. A new setting has to
// be added to this list as well, or copies silently get its default.
OGA_SDK_Manager::OGA_SDK_Manager(const OGA_SDK_Manager& other)
    : engine::Component(other),
      apiKey(other.apiKey),
      isHttps(other.isHttps),
      batchSize(other.batchSize),
      flushInterval(other.flushInterval),
      maxRetry(other.maxRetry),
      sendAutoVersion(other.sendAutoVersion),
      buildVersion(other.buildVersion),
      ResourceCurrency(other.ResourceCurrency),
      ResourceType(other.ResourceType),
      StoreType(other.StoreType),
      maxStoredErrors(other.maxStoredErrors),
      maxStackTraceLength(other.maxStackTraceLength),
      reportIntervalSeconds(other.reportIntervalSeconds),
      isOnErrorHandler(other.isOnErrorHandler),
      sessionTimeoutMinutes(other.sessionTimeoutMinutes),
      sendHealthInterval(other.sendHealthInterval),
      serverHost(other.serverHost),
      allowInsecureTransport(other.allowInsecureTransport),
      logMode(other.logMode),
      AutoSessionHandling(other.AutoSessionHandling) {}

OGA_SDK_Manager* OGA_SDK_Manager::Instance(engine::Engine& engine) {
    return engine.Shared<InstanceSlot>().instance.get();
}

std::filesystem::path OGA_SDK_Manager::FilePath() const {
    if (engine().dataDir().empty()) return {};
    return engine().dataDir() / kQueueFileName;
}

std::string OGA_SDK_Manager::CurrentVersion() const {
    return sendAutoVersion ? engine().app.version : buildVersion;
}

void OGA_SDK_Manager::Awake() {
    auto& slot = engine().Shared<InstanceSlot>();
    if (OGA_SDK_Manager* existing = slot.instance.get(); existing && existing != this) {
        engine().Destroy(gameObject());
        return;
    }
    // Claimed before Initialize, because OGA_Logger finds the manager through this slot and would
    // report it missing otherwise.
    slot.instance = this;
    engine().DontDestroyOnLoad(gameObject());
    // Sessions follow pauses by wall-clock time, so the app keeps running behind other apps.
    engine().app.runInBackground = true;
    // Comes before Initialize, which starts authentication and so needs the final server settings.
    ApplyServerChoice();
    Initialize();
    StartBackgroundRoutine(AutoFlush());
}

void OGA_SDK_Manager::Initialize() {
    engine::Engine& e = engine();

    // A stored id wins over the device's, and a new one is saved at once, so a generated id stays
    // the same in later runs.
    std::string playerId = e.prefs.GetString(kPlayerIdKey, "");
    if (playerId.empty()) {
        playerId = e.device.Describe().deviceUniqueIdentifier;
        // "n/a" is what a platform that cannot tell the device apart answers.
        if (playerId.empty() || playerId == "n/a") playerId = OGA_Guid::NewGuid(e).ToHyphenated();
        e.prefs.SetString(kPlayerIdKey, playerId);
        e.prefs.Save();
    }
    OGA_EventFactory::StaticsOf(e).PlayerId = playerId;

    std::vector<OGA_EventModel> loaded = LoadQueue();
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        queue.clear();
        for (OGA_EventModel& ev : loaded) queue.push_back(std::move(ev));
        // What was read is what the file holds: nothing to save until the queue changes.
        savedMark_ = MarkOfQueue();
    }

    errorHandler = gameObject().GetComponent<OGA_ErrorHandler>();
    // The handlers get their settings by copy, once; changing the manager's fields later does not
    // reach them from here. Either component may be absent.
    if (OGA_ErrorHandler* h = errorHandler.get()) {
        h->maxStoredErrors = maxStoredErrors;
        h->maxStackTraceLength = maxStackTraceLength;
        h->reportIntervalSeconds = static_cast<float>(reportIntervalSeconds);
        h->isOnErrorHandler = isOnErrorHandler;
    }
    healthHandler = gameObject().GetComponent<OGA_HealthHandler>();
    if (OGA_HealthHandler* h = healthHandler.get()) h->sendHealthInterval = sendHealthInterval;

    // The last run's pause record: a session it left open while paused is closed now.
    const int wasActive = e.prefs.GetInt(kSessionWasActiveKey, 0);
    const std::string lastPause = e.prefs.GetString(kLastPauseTimeKey, "");
    if (!lastPause.empty()) {
        if (OGA_Timestamp::ParseExact(lastPause)) {
            if (wasActive == 1) {
                OGA_Logger::LogDebug(e, "App was killed with active session. Closing previous session...");
                SimulateEndSession();
                OGA_Logger::LogDebug(e, "✓ Previous session closed successfully.");
            } else {
                OGA_Logger::LogDebug(e, "App was killed without active session.");
            }
        }
        // Deleted only after SimulateEndSession, which needs the stored session id and time. This
        // also runs when the pause time does not parse, so a bad record is dropped without closing
        // a session and is not met again at the next launch.
        e.prefs.DeleteKey(kLastPauseTimeKey);
        e.prefs.SetInt(kSessionWasActiveKey, 0);
        e.prefs.DeleteKey(kLastSessionIdKey);
        e.prefs.DeleteKey(kLastTimestampKey);
        e.prefs.Save();
    }

    StartBackgroundRoutine(AuthenticateToServer());

    // Last, so that the previous session's end goes ahead of the new session's start.
    if (AutoSessionHandling) InternalStartSession();
}

void OGA_SDK_Manager::Add(OGA_EventModel event) {
    if (event.event_id.empty()) event.event_id = OGA_EventFactory::GenerateEventId(engine());
    bool full = false;
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        queue.push_back(std::move(event));
        // With batchSize 10 the tenth queued event triggers the flush. A negative size is raised
        // to 0, so every event flushes; cast directly, -1 would become a huge threshold that is
        // never reached.
        full = queue.size() >= static_cast<std::size_t>(std::max(batchSize, 0));
    }
    if (full) Flush();
}

bool OGA_SDK_Manager::IsResourceCurrencyRegistered(std::string_view currency) const {
    return Contains(ResourceCurrency, currency);
}

bool OGA_SDK_Manager::IsResourceTypeRegistered(std::string_view itemType) const {
    return Contains(ResourceType, itemType);
}

bool OGA_SDK_Manager::IsStoreTypeRegistered(std::string_view storeType) const {
    return Contains(StoreType, storeType);
}

void OGA_SDK_Manager::OnApplicationFocus(bool focused) {
    if (!AutoSessionHandling) return;
    if (focused)
        HandleAppResume();
    else
        StartPauseTimer();
}

void OGA_SDK_Manager::OnApplicationPause(bool paused) {
    if (!AutoSessionHandling) return;
    if (!paused) {
        HandleAppResume();
        return;
    }
    // Losing focus only starts the timer, but a pause may end in the app being killed, so the
    // queue is saved before the drain spends time on the network.
    StartPauseTimer();
    SaveQueue();
    TryFlushQueueOnPause();
}

void OGA_SDK_Manager::OnApplicationQuit() {
    if (!AutoSessionHandling) return;
    QuitSequence();
}

void OGA_SDK_Manager::QuitSequence() {
    isQuitting = true;
    if (sessionTimeoutRoutine) StopRoutine(sessionTimeoutRoutine);
    sessionTimeoutRoutine = {};
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // A send stopped midway cannot reset this flag itself.
        isSending = false;
    }
    // The automatic flush, a batch in flight and an authentication: nothing asynchronous
    // outlives the quit.
    StopAllRoutines();

    bool active = false, terminated = false;
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        // Copied under the lock, which is released before the session is ended and the lines are
        // logged.
        active = isSessionActive;
        terminated = isSessionTerminatedInPause;
    }
    if (active) {
        InternalEndSession();
        OGA_Logger::LogDebug(engine(), "App quit. Session closed. A new session will start on next launch.");
    } else if (terminated) {
        OGA_Logger::LogDebug(
            engine(), "App quit. Session has already closed. A new session will start on next launch.");
    }
    {
        std::lock_guard<std::recursive_mutex> hold(_lock);
        // Cleared again in case ending the session started a flush, so the final drain does not
        // find a send marked as running.
        isSending = false;
    }
    TryFlushQueueOnQuit();
}

engine::Routine OGA_SDK_Manager::AutoFlush() {
    for (;;) {
        // The interval is read anew on each pass, so a change applies from the next wait; a
        // negative one counts as 0.
        co_await engine::WaitForSeconds(std::max(flushInterval, 0.0f));
        bool changed = false, flush = false;
        {
            std::lock_guard<std::recursive_mutex> hold(_lock);
            // Judged apart from flush: a queue that has just emptied has nothing to send, yet
            // SaveQueue must still run to remove its file. The lock's scope ends before the save
            // and the next wait.
            changed = MarkOfQueue() != savedMark_;
            flush = !queue.empty() && !isSending;
        }
        // Saved before the send is tried, so a crash in the foreground loses at most one
        // interval of events.
        if (changed) SaveQueue();
        if (flush) Flush();
    }
}

}  // namespace OrvoGameAnalytics
