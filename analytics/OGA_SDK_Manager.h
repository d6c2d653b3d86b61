#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_Enums.h"
#include "analytics/OGA_EventModel.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace OrvoGameAnalytics {

// The analytics SDK's one long-lived component: it sits on an object of the first scene,
// survives every scene load and owns the settings, the event queue and the session.
//
// "Static" here means one per engine: Instance(engine) is the manager of that engine, null
// until the first one wakes and again once it is destroyed. A second manager that wakes while
// one exists destroys its own object and does nothing else.
//
// Settings are public fields, set before Awake: by the object's authored fields when content
// places it (the game's are content/templates/OGA_SDK_Manager.json), or by code; the defaults
// are a new manager's values.
class OGA_SDK_Manager : public engine::Component {
public:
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
    // Guards the session flags below.
    std::recursive_mutex _sessionLock;
    bool isHandlingLifecycleEvent = false;
    bool isAppPause = false;
    engine::RoutineHandle sessionTimeoutRoutine;
    bool isSessionTerminatedInPause = false;
    bool isQuitting = false;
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
        c.Field("logMode", &OGA_SDK_Manager::logMode);
        c.Field("AutoSessionHandling", &OGA_SDK_Manager::AutoSessionHandling);
        c.Call("StartSession", &OGA_SDK_Manager::StartSession);
        c.Call("EndSession", &OGA_SDK_Manager::EndSession);
    }

    OGA_SDK_Manager() = default;
    OGA_SDK_Manager(const OGA_SDK_Manager&) = delete;

    static OGA_SDK_Manager* Instance(engine::Engine& engine);

    // The queue file in the app's data directory.
    std::filesystem::path FilePath() const;
    // The version reported with sessions.
    std::string CurrentVersion() const;

    // Appends the event (giving it an id if it has none) under the queue lock.
    void Add(OGA_EventModel event);

    bool IsResourceCurrencyRegistered(std::string_view currency) const;
    bool IsResourceTypeRegistered(std::string_view itemType) const;
    bool IsStoreTypeRegistered(std::string_view storeType) const;

    // Manual session control: only with AutoSessionHandling off.
    void StartSession();
    void EndSession();
    // Open or close a session whatever the handling mode; no-ops when already so.
    void InternalStartSession();
    void InternalEndSession();

    void Awake() override;
};

}  // namespace OrvoGameAnalytics
