#pragma once

#include <string_view>

#include "analytics/OGA_UtilitySDK.h"

namespace engine {
class Engine;
}

namespace OrvoGameAnalytics {

// The SDK's own lines in the platform log: "[OGA] " + message, filtered by the manager's
// logMode (debug lines as plain lines, warnings as warnings, errors as errors). Without a
// manager every call, whatever its level, writes the one fixed error that tells the developer
// the manager is missing from the first scene.
class OGA_Logger {
public:
    static constexpr std::string_view name = "OGA";
    static constexpr std::string_view kMissingInstanceLine =
        "[OGA] Cannot send event. Orvo Game Analytics is null. \nGo to window > orvo > Add Orvo Game Analytics to Scene";

    static void LogDebug(engine::Engine& engine, std::string_view message);
    static void LogWarning(engine::Engine& engine, std::string_view message);
    static void LogError(engine::Engine& engine, std::string_view message);

    // True when a debug line would be written, so hot paths compose one only then.
    static bool IsDebugOn(engine::Engine& engine);
    // Warnings of the event-list reader, sent on as LogWarning.
    static OGA_UtilitySDK::WarningSink WarningSink(engine::Engine& engine);
};

}  // namespace OrvoGameAnalytics
