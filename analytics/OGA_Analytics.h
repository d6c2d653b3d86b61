#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>

#include "analytics/OGA_Enums.h"
#include "analytics/OGA_EventModel.h"
#include "analytics/OGA_Parameters.h"
#include "analytics/OGA_PublicMembers.h"
#include "analytics/OGA_StringArg.h"

namespace engine {
class Engine;
}

namespace OrvoGameAnalytics {

// The maker's analytics API for game code. Each typed event checks its arguments in a fixed
// order, tests the registered lists where it has one, composes its name and parameters and
// hands the event to the engine's manager, which queues it. Nothing here throws: a rejected
// event is dropped after one error line through OGA_Logger.
//
// The calls are static in form but take the engine first: all SDK state (the manager, the
// player and session ids, the flags below) is per engine, since several games may run in one
// process. A component passes engine():
//
//   OGA_Analytics::ResourceEvent(engine(), ResourceFlowType::Sink, "Coin", 900, coins, "BuyBooster",
//                                "Buy 3 Booster2");
//
// Everything runs on the engine's main thread.
class OGA_Analytics {
public:
    struct Statics {
        bool hasLoggedNullInstanceError = false;  // the missing-manager error of SafeSend, once per run
        std::set<std::string, std::less<>> ignoreEventNames{"session_start", "session_end"};  // no "Add : " line
    };
    static Statics& StaticsOf(engine::Engine& engine);

    // business:<currency>:<amount>:<itemType> {itemId, storeType}; storeType must be registered.
    static void BusinessEvent(engine::Engine& engine, Currency currency, int amount, OGA_StringArg itemType,
                              OGA_StringArg itemId, OGA_StringArg storeType);
    // resource:<flowType>:<resourceCurrency>:<amount> {totalAmount, itemType, itemId};
    // the currency and then the item type must be registered.
    static void ResourceEvent(engine::Engine& engine, ResourceFlowType flowType, OGA_StringArg resourceCurrency,
                              float amount, float totoalAmount, OGA_StringArg itemType, OGA_StringArg itemId);
    // progression:<status>:<p01>[:<p02>[:<p03>]] {score}
    static void ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                 OGA_StringArg progression01, OGA_StringArg progression02,
                                 OGA_StringArg progression03, int score);
    static void ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                 OGA_StringArg progression01, OGA_StringArg progression02, int score);
    static void ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                 OGA_StringArg progression01, int score);
    // error:<severity> {message, count}
    static void ErrorEvent(engine::Engine& engine, ErrorSeverity severity, OGA_StringArg message, int count);
    // design:<eventId> {value}
    static void DesignEvent(engine::Engine& engine, OGA_StringArg eventId, float value);
    // ad:<adAction>:<adType>:<adPlacement> {adSdkName}
    static void AdEvent(engine::Engine& engine, AdAction adAction, AdType adType, OGA_StringArg adSdkName,
                        OGA_StringArg adPlacement);
    // health {average_fps, min_fps, battery_level_percent, battery_status, interval_seconds}
    static void HealthEvent(engine::Engine& engine, float averageFPS, float minFPS, int batteryPercentage,
                            OGA_StringArg batteryStatus, int timeAccumulator);

    // Generic events. A parameter map is moved into the event (pass it with std::move to spare
    // the copy); nullptr is a missing map and is rejected.
    static void Log(engine::Engine& engine, OGA_StringArg eventName);
    static void Log(engine::Engine& engine, OGA_StringArg eventName, OGA_Parameters parameters);
    static void Log(engine::Engine& engine, OGA_StringArg eventName, std::nullptr_t parameters);
    static void Log(engine::Engine& engine, OGA_StringArg eventName, const OGA_Parameters* parameters);
    // Any object whose members are listed by OGA_PublicMembers (see there); a null pointer is
    // a missing object and is rejected.
    template <class T>
        requires OGA_HasPublicMembers<T>
    static void Log(engine::Engine& engine, OGA_StringArg eventName, const T& parameters) {
        LogObject(engine, eventName, &parameters);
    }
    template <class T>
        requires OGA_HasPublicMembers<T>
    static void Log(engine::Engine& engine, OGA_StringArg eventName, const T* parameters) {
        LogObject(engine, eventName, parameters);
    }
    // An event back-dated to a stored time and session (a session end replayed at launch).
    static void Log(engine::Engine& engine, OGA_StringArg eventName, OGA_StringArg timestamp,
                    OGA_StringArg sessionId);

    // A map is returned as it is; any other object by its listed members.
    static OGA_Parameters ConvertToDictionary(const OGA_Parameters& map) { return map; }
    template <class T>
        requires OGA_HasPublicMembers<T>
    static OGA_Parameters ConvertToDictionary(const T& obj) {
        using Members = OGA_PublicMembers<std::remove_cvref_t<T>>;
        OGA_Parameters dict;
        if constexpr (requires { Members::properties; })
            std::apply([&](const auto&... m) { (dict.Set(m.name, Read(obj, m.ptr)), ...); }, Members::properties);
        if constexpr (requires { Members::fields; })
            std::apply([&](const auto&... m) { (dict.Set(m.name, Read(obj, m.ptr)), ...); }, Members::fields);
        return dict;
    }

    // Manual sessions, for builds with AutoSessionHandling off; with it on they only warn.
    static void StartSession(engine::Engine& engine);
    static void EndSession(engine::Engine& engine);

    // Hands a built event to the manager; an empty event is ignored.
    static void SafeSend(engine::Engine& engine, std::optional<OGA_EventModel> event);

private:
    template <class T, class Ptr>
    static OGA_Value Read(const T& obj, Ptr ptr) {
        if constexpr (std::is_member_function_pointer_v<Ptr>)
            return OGA_Value((obj.*ptr)());
        else
            return OGA_Value(obj.*ptr);
    }
    template <class T>
    static void LogObject(engine::Engine& engine, const OGA_StringArg& eventName, const T* obj) {
        if (!ValidateNameAndParameters(engine, eventName, obj != nullptr)) return;
        std::optional<OGA_Parameters> dict;
        try {
            dict = ConvertToDictionary(*obj);
        } catch (...) {  // a getter of the game's type threw; the game must not see it
            ReportFailure(engine, std::current_exception());
            return;
        }
        SendCreated(engine, eventName, std::move(*dict));
    }
    static void ReportFailure(engine::Engine& engine, std::exception_ptr error);
    static bool ValidateNameAndParameters(engine::Engine& engine, const OGA_StringArg& eventName,
                                          bool hasParameters);
    static void SendCreated(engine::Engine& engine, const OGA_StringArg& eventName, OGA_Parameters parameters);
};

}  // namespace OrvoGameAnalytics
