/*
 * Puts the SDK's tag on a message and passes it to the engine log if the manager's log mode lets
 * that level through. The three level methods share one helper, which looks up the engine's
 * manager on each call, so a changed mode applies from the next line.
 */
#include "analytics/OGA_Logger.h"

#include <string>

#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"

namespace OrvoGameAnalytics {

namespace {

void Write(engine::Engine& engine, engine::Log::Kind kind, LogMode needed, std::string_view message) {
    const OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine);
    if (!m) {
        engine.log.Error(std::string(OGA_Logger::kMissingInstanceLine));
        return;
    }
    if (static_cast<int>(m->logMode) < static_cast<int>(needed)) return;
    std::string line;
    // The 3 counts the bracket, closing bracket and space: "hi" needs 3 + 3 + 2 = 8 characters.
    line.reserve(OGA_Logger::name.size() + 3 + message.size());
    line.push_back('[');
    line += OGA_Logger::name;
    line += "] ";
    line += message;
    engine.log.Write(kind, std::move(line));
}

}  // namespace

void OGA_Logger::LogDebug(engine::Engine& engine, std::string_view message) {
    Write(engine, engine::Log::Kind::Log, LogMode::Debug, message);
}

void OGA_Logger::LogWarning(engine::Engine& engine, std::string_view message) {
    Write(engine, engine::Log::Kind::Warning, LogMode::Warning, message);
}

void OGA_Logger::LogError(engine::Engine& engine, std::string_view message) {
    Write(engine, engine::Log::Kind::Error, LogMode::Error, message);
}

bool OGA_Logger::IsDebugOn(engine::Engine& engine) {
    const OGA_SDK_Manager* m = OGA_SDK_Manager::Instance(engine);
    return m && m->logMode == LogMode::Debug;
}

OGA_UtilitySDK::WarningSink OGA_Logger::WarningSink(engine::Engine& engine) {
    // The sink holds the engine by reference, so it must not outlive it.
    return [&engine](const std::string& message) { LogWarning(engine, message); };
}

}  // namespace OrvoGameAnalytics
