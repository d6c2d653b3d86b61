#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "tests/analytics/AnalyticsWorld.h"
#include "tests/support/TestEngine.h"

namespace analytics_test {

// A launch of the SDK as the game has it: the manager and both handlers on one object of the
// first scene, on a data directory (or none), a fixed clock and a device whose system files
// are those of `systemRoot` (an empty folder by default: no battery, no network, nothing
// known). Unlike AnalyticsWorld the queue is left as the launch made it, and a later launch
// on the same data directory sees what this one stored.
struct Launch {
    std::filesystem::path dataDir;  // empty: nothing on disk
    std::filesystem::path systemRoot;
    std::chrono::system_clock::time_point at = SampleMoment();
    bool handlers = true;
    std::function<void(OrvoGameAnalytics::OGA_SDK_Manager&)> configure;
    std::function<void(engine::Engine&)> prepare;  // before the scene loads

    Launch& Data(std::filesystem::path d) { return dataDir = std::move(d), *this; }
    Launch& System(std::filesystem::path r) { return systemRoot = std::move(r), *this; }
    Launch& At(std::chrono::system_clock::time_point t) { return at = t, *this; }
    Launch& WithoutHandlers() { return handlers = false, *this; }
    Launch& Configure(std::function<void(OrvoGameAnalytics::OGA_SDK_Manager&)> f) {
        return configure = std::move(f), *this;
    }
    Launch& Prepare(std::function<void(engine::Engine&)> f) { return prepare = std::move(f), *this; }
};

class SdkWorld {
public:
    explicit SdkWorld(Launch launch) {
        engine::Engine::Settings settings;
        settings.logEcho = false;
        settings.dataDir = launch.dataDir;
        engine_ = std::make_unique<engine::Engine>(std::move(settings));
        engine_->clock.Set(launch.at);
        if (launch.systemRoot.empty()) emptyRoot_.emplace();
        engine_->device.systemRoot = launch.systemRoot.empty() ? emptyRoot_->path() : launch.systemRoot;
        if (launch.prepare) launch.prepare(*engine_);
        engine_->RegisterScene("First", [launch](engine::Scene& s) {
            engine::GameObject& o = s.Create("OGA");
            o.AddComponentWith<OrvoGameAnalytics::OGA_SDK_Manager>(
                [&launch](OrvoGameAnalytics::OGA_SDK_Manager& m) {
                    m.logMode = OrvoGameAnalytics::LogMode::Debug;
                    if (launch.configure) launch.configure(m);
                });
            if (launch.handlers) {
                o.AddComponent<OrvoGameAnalytics::OGA_ErrorHandler>();
                o.AddComponent<OrvoGameAnalytics::OGA_HealthHandler>();
            }
        });
        engine_->RegisterScene("Second", [](engine::Scene& s) { s.Create("Floor"); });
        engine_->LoadSceneNow("First");
    }

    engine::Engine& engine() { return *engine_; }
    OrvoGameAnalytics::OGA_SDK_Manager& manager() {
        return *OrvoGameAnalytics::OGA_SDK_Manager::Instance(*engine_);
    }
    OrvoGameAnalytics::OGA_ErrorHandler& errors() { return *manager().errorHandler; }
    OrvoGameAnalytics::OGA_HealthHandler& health() { return *manager().healthHandler; }
    const std::deque<OrvoGameAnalytics::OGA_EventModel>& queue() { return manager().queue; }
    std::string SessionId() {
        return OrvoGameAnalytics::OGA_EventFactory::StaticsOf(*engine_).CurrentSessionId;
    }

    // The queue's event names, in order.
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const auto& ev : queue()) out.push_back(ev.event_name);
        return out;
    }
    // The queued events named `name`, in order.
    std::vector<OrvoGameAnalytics::OGA_EventModel> Named(const std::string& name) {
        std::vector<OrvoGameAnalytics::OGA_EventModel> out;
        for (const auto& ev : queue())
            if (ev.event_name == name) out.push_back(ev);
        return out;
    }
    // The SDK's lines of one kind, without their "[OGA] " tag.
    std::vector<std::string> SdkLines(engine::Log::Kind kind) const {
        std::vector<std::string> out;
        for (const auto& l : engine_->log.Recent())
            if (l.kind == kind && l.message.rfind("[OGA] ", 0) == 0) out.push_back(l.message.substr(6));
        return out;
    }
    std::vector<std::string> Debug() const { return SdkLines(engine::Log::Kind::Log); }
    bool Said(const std::string& line) const {
        for (const auto& l : engine_->log.Recent())
            if (l.message == "[OGA] " + line) return true;
        return false;
    }

    // Real seconds pass in frames of `dt` (at most), with the wall clock moving along.
    void Pass(double seconds, double dt = 0.5) {
        double left = seconds;
        while (left > 1e-9) {
            const double step = std::min(dt, left);
            engine_->clock.Advance(std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(step)));
            engine_->Frame(step);
            left -= step;
        }
    }

private:
    std::optional<testing_support::TempDir> emptyRoot_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace analytics_test
