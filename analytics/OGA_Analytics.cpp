/*
 * Turns analytics calls from game code into named events and hands them to the engine's manager. A
 * typed method checks its arguments with Validate, joins a colon-separated name, fills a parameter
 * map and calls Log. Log checks the name, has OGA_EventFactory build the event and passes it to
 * SafeSend, the last stop before the manager's queue. The public calls run their bodies inside
 * Guarded, so a failure costs one event and a log line instead of an exception in the game.
 * Statics holds the once-only error flag and the names left out of debug output.
 */
#include "analytics/OGA_Analytics.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_Invariant.h"
#include "analytics/OGA_Logger.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {

// One argument as validation sees it: null, a string, a 32-bit float, or anything else
// (integers, doubles, objects), which always passes.
struct Check {
    enum class Kind { Null, String, Float, Other };
    Kind kind;
    // Borrowed from the OGA_StringArg, so that argument has to outlive the Validate call. The
    // callers here pass their own parameters, which do.
    std::string_view text;
    float number;
    const char* name;
};

// Null and empty stay apart because Validate words them differently: a null itemId logs "itemId
// cannot be null.", an empty one "itemId cannot be null or empty."
Check Str(const OGA_StringArg& s, const char* name) {
    return {s.IsNull() ? Check::Kind::Null : Check::Kind::String, s.view(), 0, name};
}
Check Flt(float v, const char* name) { return {Check::Kind::Float, {}, v, name}; }
// Carries no value and cannot fail. It only keeps the argument's place in the list, so an int such
// as amount passes whatever its sign or size.
Check Any(const char* name) { return {Check::Kind::Other, {}, 0, name}; }
// Fails whenever Validate reaches it; it stands for a map or object the caller did not supply.
Check Missing(const char* name) { return {Check::Kind::Null, {}, 0, name}; }

// NaN and both infinities: every exponent bit set.
bool InvalidFloat(float v) { return (std::bit_cast<std::uint32_t>(v) & 0x7F800000u) == 0x7F800000u; }

// The first failing argument logs its line; the rest are not looked at.
bool Validate(engine::Engine& e, std::initializer_list<Check> checks) {
    // Tested before any argument, so without a manager only this line is logged, and even an empty
    // list of checks has a use. Callers rely on a true result to mean that Instance is not null.
    if (!OGA_SDK_Manager::Instance(e)) {
        OGA_Logger::LogError(e, "Event dropped: there is no OGA SDK Manager.");
        return false;
    }
    // List order decides which error is reported: with itemType and itemId both empty, only
    // itemType is named.
    for (const Check& c : checks) {
        switch (c.kind) {
            case Check::Kind::Null:
                OGA_Logger::LogError(e, std::string(c.name) + " cannot be null.");
                return false;
            case Check::Kind::String:
                if (c.text.empty()) {
                    OGA_Logger::LogError(e, std::string(c.name) + " cannot be null or empty.");
                    return false;
                }
                break;
            case Check::Kind::Float:
                // For example 1.0f is 0x3F800000 and keeps 0x3F800000 under the mask, so it
                // passes. A NaN such as 0x7FC00000 masks to 0x7F800000 and is rejected. Zero and
                // negative numbers pass.
                if (InvalidFloat(c.number)) {
                    OGA_Logger::LogError(e, std::string(c.name) + " has invalid value.");
                    return false;
                }
                break;
            case Check::Kind::Other: break;
        }
    }
    return true;
}

// Runs an API call so that nothing it throws reaches the game.
template <class F>
void Guarded(engine::Engine& e, F&& f) {
    // Guarded calls nest: a typed event calls Log, which calls SafeSend. The innermost one catches
    // the exception, so the outer ones see a normal return and the failure is logged once.
    try {
        f();
    } catch (...) {
        // Logging can throw as well, for instance when memory runs out, so it gets its own
        // handler; in that case the failure stays silent.
        try {
            OGA_Logger::LogError(e, "Analytics call failed and the event was dropped.");
        } catch (...) {
        }
    }
}

// The parts are views, so temporaries such as ToString(currency) must last until Join returns.
// They do when written inside the call's own argument list. The sizes are summed first so that one
// reserve covers the whole text.
std::string Join(std::initializer_list<std::string_view> parts) {
    std::size_t n = 0;
    for (auto p : parts) n += p.size();
    std::string out;
    out.reserve(n);
    for (auto p : parts) out += p;
    return out;
}

}  // namespace

// The reference leads to state shared by the whole engine, so a flag set through it is seen by
// later calls for that engine.
OGA_Analytics::Statics& OGA_Analytics::StaticsOf(engine::Engine& engine) { return engine.Shared<Statics>(); }

// USD, 499 and item type "Pack" give the name "business:USD:499:Pack". The item id and the store
// type travel as parameters and do not lengthen the name.
void OGA_Analytics::BusinessEvent(engine::Engine& engine, Currency currency, int amount, OGA_StringArg itemType,
                                  OGA_StringArg itemId, OGA_StringArg storeType) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Any("amount"), Str(itemType, "itemType"), Str(itemId, "itemId"),
                               Str(storeType, "storeType")}))
            return;
        // Instance is used without a null test because Validate has just returned true. Only the
        // store type is looked up; itemType and itemId may be any non-empty text.
        if (!OGA_SDK_Manager::Instance(engine)->IsStoreTypeRegistered(storeType.view())) {
            OGA_Logger::LogError(engine, Join({"Store type '", storeType.view(),
                                               "' is not registered. Please add it to OGA SDK Manager --> Store "
                                               "Type list."}));
            return;
        }
        OGA_Parameters p;
        p.reserve(2);
        p.Set("itemId", itemId.str());
        p.Set("storeType", storeType.str());
        Log(engine, Join({"business:", ToString(currency), ":", std::to_string(amount), ":", itemType.view()}),
            std::move(p));
    });
}

// The amount that flowed goes into the name and the resulting total into the parameters. Both
// floats must be finite, but their sign is not tested.
void OGA_Analytics::ResourceEvent(engine::Engine& engine, ResourceFlowType flowType, OGA_StringArg resourceCurrency,
                                  float amount, float totoalAmount, OGA_StringArg itemType, OGA_StringArg itemId) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(resourceCurrency, "resourceCurrency"), Flt(amount, "amount"),
                               Flt(totoalAmount, "totoalAmount"), Str(itemType, "itemType"), Str(itemId, "itemId")}))
            return;
        const OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine);
        // The currency is looked up before the item type, so when neither is registered only the
        // currency is reported.
        if (!m->IsResourceCurrencyRegistered(resourceCurrency.view())) {
            OGA_Logger::LogError(engine, Join({"Resource currency '", resourceCurrency.view(),
                                               "' is not registered. Please add it to OGA SDK Manager --> Resource "
                                               "Currency list."}));
            return;
        }
        if (!m->IsResourceTypeRegistered(itemType.view())) {
            OGA_Logger::LogError(engine, Join({"Resource Categories '", itemType.view(),
                                               "' is not registered. Please add it to OGA SDK Manager --> Resource "
                                               "Item Categories list."}));
            return;
        }
        OGA_Parameters p;
        p.reserve(3);
        p.Set("totalAmount", totoalAmount);
        p.Set("itemType", itemType.str());
        p.Set("itemId", itemId.str());
        // FixedText turns the float into text for the name, while the total above is stored as a
        // number. With Sink and "Coin" the name begins "resource:Sink:Coin:".
        Log(engine,
            Join({"resource:", ToString(flowType), ":", resourceCurrency.view(), ":", OGA_Invariant::FixedText(amount)}),
            std::move(p));
    });
}

// All three levels are required. An empty progression03 drops the event and does not shorten the
// name, so callers with fewer levels need one of the shorter overloads. Complete, "World1",
// "Level3" and "Boss" give "progression:Complete:World1:Level3:Boss".
void OGA_Analytics::ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                     OGA_StringArg progression01, OGA_StringArg progression02,
                                     OGA_StringArg progression03, int score) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(progression01, "progression01"), Str(progression02, "progression02"),
                               Str(progression03, "progression03"), Any("score")}))
            return;
        Log(engine,
            Join({"progression:", ToString(progressionStatus), ":", progression01.view(), ":", progression02.view(),
                  ":", progression03.view()}),
            OGA_Parameters{{"score", score}});
    });
}

// The name ends at the second level with no trailing colon, as in
// "progression:Start:World1:Level3".
void OGA_Analytics::ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                     OGA_StringArg progression01, OGA_StringArg progression02, int score) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(progression01, "progression01"), Str(progression02, "progression02"), Any("score")}))
            return;
        Log(engine,
            Join({"progression:", ToString(progressionStatus), ":", progression01.view(), ":", progression02.view()}),
            OGA_Parameters{{"score", score}});
    });
}

// One level only, as in "progression:Fail:World1"; the score is still sent as a parameter.
void OGA_Analytics::ProgressionEvent(engine::Engine& engine, ProgressionStatus progressionStatus,
                                     OGA_StringArg progression01, int score) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(progression01, "progression01"), Any("score")})) return;
        Log(engine, Join({"progression:", ToString(progressionStatus), ":", progression01.view()}),
            OGA_Parameters{{"score", score}});
    });
}

// The message stays out of the name, so free text with colons or line breaks cannot disturb it and
// errors of one severity share a name such as "error:Critical". OGA_ErrorHandler reports its
// batches through here, with count as the number of repeats.
void OGA_Analytics::ErrorEvent(engine::Engine& engine, ErrorSeverity severity, OGA_StringArg message, int count) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(message, "message"), Any("count")})) return;
        OGA_Parameters p;
        p.reserve(2);
        p.Set("message", message.str());
        p.Set("count", count);
        Log(engine, Join({"error:", ToString(severity)}), std::move(p));
    });
}

// The id is appended unchanged and may hold colons of its own: "Tutorial:Step2" becomes
// "design:Tutorial:Step2".
void OGA_Analytics::DesignEvent(engine::Engine& engine, OGA_StringArg eventId, float value) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(eventId, "eventId"), Flt(value, "value")})) return;
        OGA_Parameters p;
        p.Set("value", value);
        Log(engine, Join({"design:", eventId.view()}), std::move(p));
    });
}

// The placement ends the name and the ad SDK's name is a parameter: Show, Banner and "MainMenu"
// give "ad:Show:Banner:MainMenu".
void OGA_Analytics::AdEvent(engine::Engine& engine, AdAction adAction, AdType adType, OGA_StringArg adSdkName,
                            OGA_StringArg adPlacement) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(adSdkName, "adSdkName"), Str(adPlacement, "adPlacement")})) return;
        OGA_Parameters p;
        p.Set("adSdkName", adSdkName.str());
        Log(engine, Join({"ad:", ToString(adAction), ":", ToString(adType), ":", adPlacement.view()}), std::move(p));
    });
}

void OGA_Analytics::HealthEvent(engine::Engine& engine, float averageFPS, float minFPS, int batteryPercentage,
                                OGA_StringArg batteryStatus, int timeAccumulator) {
    Guarded(engine, [&] {
        // The empty list leaves just the manager test, so a null batteryStatus does not reject the
        // event.
        if (!Validate(engine, {})) return;
        OGA_Parameters p;
        p.reserve(5);
        p.Set("average_fps", averageFPS);
        p.Set("min_fps", minFPS);
        p.Set("battery_level_percent", batteryPercentage);
        // A null status is stored as a default OGA_Value, which keeps the key in the map; an empty
        // string is passed on as a string.
        p.Set("battery_status", batteryStatus.IsNull() ? OGA_Value() : OGA_Value(batteryStatus.str()));
        p.Set("interval_seconds", timeAccumulator);
        Log(engine, "health", std::move(p));
    });
}

// For events without parameters. The name is used as given, with no prefix added.
void OGA_Analytics::Log(engine::Engine& engine, OGA_StringArg eventName) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(eventName, "eventName")})) return;
        SafeSend(engine, OGA_EventFactory::Create(engine, eventName));
    });
}

// The map is taken by value, so it cannot be missing, and it can be moved on into the factory.
void OGA_Analytics::Log(engine::Engine& engine, OGA_StringArg eventName, OGA_Parameters parameters) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(eventName, "eventName"), Any("parameters")})) return;
        SafeSend(engine, OGA_EventFactory::Create(engine, eventName, std::move(parameters)));
    });
}

// Exact match for a literal nullptr. At least one check fails, so the result is not needed and the
// call exists for its error line: "parameters cannot be null." when the name is good, otherwise
// the line about the name.
void OGA_Analytics::Log(engine::Engine& engine, OGA_StringArg eventName, std::nullptr_t) {
    Guarded(engine, [&] { Validate(engine, {Str(eventName, "eventName"), Missing("parameters")}); });
}

// The pointer is followed only after Validate has refused null. The map is passed on as const, so
// the caller's own copy stays intact.
void OGA_Analytics::Log(engine::Engine& engine, OGA_StringArg eventName, const OGA_Parameters* parameters) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(eventName, "eventName"), parameters ? Any("parameters") : Missing("parameters")}))
            return;
        SafeSend(engine, OGA_EventFactory::Create(engine, eventName, *parameters));
    });
}

// All three texts must be non-empty. The given time and session go to CreateFull, where the other
// overloads use Create.
void OGA_Analytics::Log(engine::Engine& engine, OGA_StringArg eventName, OGA_StringArg timestamp,
                        OGA_StringArg sessionId) {
    Guarded(engine, [&] {
        if (!Validate(engine, {Str(eventName, "eventName"), Str(timestamp, "timestamp"), Str(sessionId, "sessionId")}))
            return;
        SafeSend(engine, OGA_EventFactory::CreateFull(engine, eventName, timestamp, sessionId));
    });
}

// Looks up the manager itself instead of calling Validate, whose message speaks of a dropped
// event.
void OGA_Analytics::StartSession(engine::Engine& engine) {
    Guarded(engine, [&] {
        OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine);
        if (!m) {
            OGA_Logger::LogError(engine, "Cannot start a session: there is no OGA SDK Manager.");
            return;
        }
        // Automatic handling owns the session while it is on, so the manual call stops here and
        // leaves the session as it was.
        if (m->AutoSessionHandling) {
            OGA_Logger::LogWarning(engine,
                                   "You are trying to manually start a session, but 'Auto Session Handling' is enabled "
                                   "in the Orvo Game Analytics Inspector. Disable it to control sessions manually.");
            return;
        }
        m->InternalStartSession();
    });
}

// Mirrors StartSession: no manager gives an error, automatic handling gives a warning, and
// otherwise the manager ends the session.
void OGA_Analytics::EndSession(engine::Engine& engine) {
    Guarded(engine, [&] {
        OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine);
        if (!m) {
            OGA_Logger::LogError(engine, "Cannot end a session: there is no OGA SDK Manager.");
            return;
        }
        if (m->AutoSessionHandling) {
            OGA_Logger::LogWarning(engine,
                                   "You are trying to manually end a session, but 'Auto Session Handling' is enabled "
                                   "in the Orvo Game Analytics Inspector. Disable it to control sessions manually.");
            return;
        }
        m->InternalEndSession();
    });
}

// Public, so it may be reached without Validate; that is why it tests both the event and the
// manager again.
void OGA_Analytics::SafeSend(engine::Engine& engine, std::optional<OGA_EventModel> event) {
    Guarded(engine, [&] {
        if (!event) return;
        Statics& st = StaticsOf(engine);
        if (OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine)) {
            // Decided before Add, because the event is moved from there and its name can no longer
            // be relied on. The text is built only when it will be printed.
            bool say = OGA_Logger::IsDebugOn(engine) && !st.ignoreEventNames.contains(event->event_name);
            std::string line = say ? "Add : " + event->event_name : std::string();
            m->Add(std::move(*event));
            // Written after Add returns, so an Add that throws leaves no line claiming the event
            // was added.
            if (say) OGA_Logger::LogDebug(engine, line);
        } else if (!st.hasLoggedNullInstanceError) {
            // Logged once per Statics; later drops for the same reason are silent because the flag
            // is not cleared here.
            OGA_Logger::LogError(engine, "Event dropped: the OGA SDK Manager is gone.");
            st.hasLoggedNullInstanceError = true;
        }
    });
}

// Used by the header's LogObject when reading a game object throws. The exception itself is
// ignored, and the line matches the one in Guarded.
void OGA_Analytics::ReportFailure(engine::Engine& engine, std::exception_ptr) {
    Guarded(engine, [&] { OGA_Logger::LogError(engine, "Analytics call failed and the event was dropped."); });
}

// Gives the header's templates access to Validate, which is local to this source file.
bool OGA_Analytics::ValidateNameAndParameters(engine::Engine& engine, const OGA_StringArg& eventName,
                                               bool hasParameters) {
    // Starts as false so that an exception swallowed by Guarded counts as a failed check.
    bool ok = false;
    Guarded(engine, [&] {
        ok = Validate(engine, {Str(eventName, "eventName"), hasParameters ? Any("parameters") : Missing("parameters")});
    });
    return ok;
}

// Does not check the name again: LogObject must have passed ValidateNameAndParameters first.
void OGA_Analytics::SendCreated(engine::Engine& engine, const OGA_StringArg& eventName, OGA_Parameters parameters) {
    Guarded(engine, [&] { SafeSend(engine, OGA_EventFactory::Create(engine, eventName, std::move(parameters))); });
}

}  // namespace OrvoGameAnalytics
