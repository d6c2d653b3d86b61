#include "analytics/OGA_SDK_Manager.h"

#include <algorithm>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Guid.h"
#include "analytics/OGA_Logger.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {

struct InstanceSlot {
    engine::Ref<OGA_SDK_Manager> instance;
};

bool Contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

OGA_SDK_Manager* OGA_SDK_Manager::Instance(engine::Engine& engine) {
    return engine.Shared<InstanceSlot>().instance.get();
}

std::filesystem::path OGA_SDK_Manager::FilePath() const { return engine().dataDir() / "OGA_Sdk_Queue.json"; }

std::string OGA_SDK_Manager::CurrentVersion() const {
    return sendAutoVersion ? engine().app.version : buildVersion;
}

void OGA_SDK_Manager::Awake() {
    auto& slot = engine().Shared<InstanceSlot>();
    if (OGA_SDK_Manager* existing = slot.instance.get(); existing && existing != this) {
        engine().Destroy(gameObject());
        return;
    }
    slot.instance = this;
    engine().DontDestroyOnLoad(gameObject());
    // Sessions follow pauses by wall-clock time, so the app keeps running behind other apps.
    engine().app.runInBackground = true;
}

void OGA_SDK_Manager::Add(OGA_EventModel event) {
    if (event.event_id.empty()) event.event_id = OGA_EventFactory::GenerateEventId(engine());
    std::lock_guard<std::recursive_mutex> hold(_lock);
    queue.push_back(std::move(event));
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

void OGA_SDK_Manager::StartSession() {
    if (!AutoSessionHandling) InternalStartSession();
}

void OGA_SDK_Manager::EndSession() {
    if (!AutoSessionHandling) InternalEndSession();
}

void OGA_SDK_Manager::InternalStartSession() {
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        if (isSessionActive) return;
        isSessionTerminatedInPause = false;
        isSessionActive = true;
        isAppPause = false;
        pauseStartTime.reset();
    }
    auto& ids = OGA_EventFactory::StaticsOf(engine());
    ids.CurrentSessionId = OGA_Guid::NewGuid(engine()).ToHyphenated();
    OGA_Logger::LogDebug(engine(), "Session Started: " + ids.CurrentSessionId);
    OGA_Analytics::Log(engine(), "session_start", OGA_Parameters{});
}

void OGA_SDK_Manager::InternalEndSession() {
    {
        std::lock_guard<std::recursive_mutex> hold(_sessionLock);
        if (!isSessionActive) return;
        isSessionActive = false;
        pauseStartTime.reset();
    }
    OGA_Logger::LogDebug(engine(), "Session Ended: " + OGA_EventFactory::StaticsOf(engine()).CurrentSessionId);
    OGA_Analytics::Log(engine(), "session_end");
}

}  // namespace OrvoGameAnalytics
