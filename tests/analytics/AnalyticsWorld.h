#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/OGA_ManagerConfig.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace analytics_test {

using namespace std::chrono_literals;

// 2025-03-01 08:15:42.031 UTC.
inline std::chrono::system_clock::time_point SampleMoment() {
    return std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 8h + 15min + 42s + 31ms;
}

// An engine whose first scene holds an analytics manager, woken and one frame old, with a
// fixed clock and a quiet log. `configure` sets the manager's fields before it wakes; by
// default it logs everything (so tests see every line) and registers nothing.
class AnalyticsWorld {
public:
    using Configure = std::function<void(OrvoGameAnalytics::OGA_SDK_Manager&)>;

    explicit AnalyticsWorld(Configure configure = {}, engine::Engine::Settings settings = {}) {
        settings.logEcho = false;
        engine_ = std::make_unique<engine::Engine>(std::move(settings));
        engine_->clock.Set(SampleMoment());
        engine_->RegisterScene("First", [configure](engine::Scene& s) {
            s.Create("OGA").AddComponentWith<OrvoGameAnalytics::OGA_SDK_Manager>(
                [&configure](OrvoGameAnalytics::OGA_SDK_Manager& m) {
                    m.logMode = OrvoGameAnalytics::LogMode::Debug;
                    if (configure) configure(m);
                });
        });
        engine_->RegisterScene("Second", [](engine::Scene& s) { s.Create("Floor"); });
        engine_->LoadSceneNow("First");
        engine_->Frame(1.0 / 60);
        engine_->log.ClearRecent();
    }

    // The game's own configuration from content.
    static Configure GameConfiguration() {
        return [](OrvoGameAnalytics::OGA_SDK_Manager& m) {
            OrvoGameAnalytics::OGA_ManagerConfig::ApplyFile(
                m, OrvoGameAnalytics::OGA_ManagerConfig::DefaultFile(QANDAN_SOURCE_CONTENT_DIR), m.engine().log);
            m.logMode = OrvoGameAnalytics::LogMode::Debug;
        };
    }

    engine::Engine& engine() { return *engine_; }
    OrvoGameAnalytics::OGA_SDK_Manager& manager() { return *OrvoGameAnalytics::OGA_SDK_Manager::Instance(*engine_); }
    const std::deque<OrvoGameAnalytics::OGA_EventModel>& queue() { return manager().queue; }

    // Messages of the recent log lines of one kind.
    std::vector<std::string> Lines(engine::Log::Kind kind) const {
        std::vector<std::string> out;
        for (const auto& l : engine_->log.Recent())
            if (l.kind == kind) out.push_back(l.message);
        return out;
    }
    std::vector<std::string> Errors() const { return Lines(engine::Log::Kind::Error); }
    std::vector<std::string> AllLines() const {
        std::vector<std::string> out;
        for (const auto& l : engine_->log.Recent()) out.push_back(l.message);
        return out;
    }

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace analytics_test
