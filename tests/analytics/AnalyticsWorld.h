#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "analytics/OGA_Classes.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "engine/EngineClasses.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace analytics_test {

using namespace std::chrono_literals;

// 2025-03-01 08:15:42.031 UTC.
inline std::chrono::system_clock::time_point SampleMoment() {
    return std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 8h + 15min + 42s + 31ms;
}

// The classes the SDK's content may name: the engine's and the SDK's own.
inline void RegisterContentClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
        engine::RegisterEngineClasses(r);
        OrvoGameAnalytics::RegisterClasses(r);
    });
}

// An engine reading the content folder `contentDir`, whose one scene is the template `name`
// placed alone and woken; the manager it carries (null if none) and the content's errors.
struct PlacedTemplate {
    std::unique_ptr<engine::Engine> engine;
    OrvoGameAnalytics::OGA_SDK_Manager* manager = nullptr;
    std::vector<std::string> errors;
};

inline PlacedTemplate PlaceTemplate(const std::filesystem::path& contentDir, const std::string& name = "OGA_SDK_Manager") {
    RegisterContentClasses();
    PlacedTemplate out;
    engine::Engine::Settings settings;
    settings.logEcho = false;
    settings.contentDir = contentDir;
    out.engine = std::make_unique<engine::Engine>(std::move(settings));
    out.engine->RegisterScene("First", [name](engine::Scene& s) { engine::SceneContent::Of(s.engine()).Place(s, name); });
    out.engine->LoadSceneNow("First");
    out.manager = OrvoGameAnalytics::OGA_SDK_Manager::Instance(*out.engine);
    for (const auto& error : engine::SceneContent::Of(*out.engine).errors()) out.errors.push_back(error.Text());
    return out;
}

// An engine whose first scene holds an analytics manager, woken and one frame old, with a
// fixed clock, a quiet log and an empty queue. `configure` sets the manager's fields before it wakes; by
// default it logs everything (so tests see every line) and registers nothing.
class AnalyticsWorld {
public:
    using Configure = std::function<void(OrvoGameAnalytics::OGA_SDK_Manager&)>;

    explicit AnalyticsWorld(Configure configure = {}, engine::Engine::Settings settings = {})
        : AnalyticsWorld(Building{}, std::move(settings), [configure](engine::Scene& s) {
              s.Create("OGA").AddComponentWith<OrvoGameAnalytics::OGA_SDK_Manager>(
                  [&configure](OrvoGameAnalytics::OGA_SDK_Manager& m) {
                      m.logMode = OrvoGameAnalytics::LogMode::Debug;
                      if (configure) configure(m);
                  });
          }) {}

    // The manager as the game ships it, placed from content/templates/OGA_SDK_Manager.json, then
    // logging everything. An authoring error in the template fails the test.
    static AnalyticsWorld Game() {
        RegisterContentClasses();
        engine::Engine::Settings settings;
        settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;
        return AnalyticsWorld(Building{}, std::move(settings), [](engine::Scene& s) {
            engine::SceneContent& content = engine::SceneContent::Of(s.engine());
            engine::GameObject* placed = content.Place(s, "OGA_SDK_Manager");
            for (const auto& error : content.errors()) ADD_FAILURE() << error.Text();
            auto* m = placed ? placed->GetComponent<OrvoGameAnalytics::OGA_SDK_Manager>() : nullptr;
            if (!m) {
                ADD_FAILURE() << "the template OGA_SDK_Manager places no manager";
                return;
            }
            // The manager reads its log level whenever it logs, so setting it after it woke is enough.
            m->logMode = OrvoGameAnalytics::LogMode::Debug;
        });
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
    struct Building {};
    AnalyticsWorld(Building, engine::Engine::Settings settings, std::function<void(engine::Scene&)> build) {
        settings.logEcho = false;
        engine_ = std::make_unique<engine::Engine>(std::move(settings));
        engine_->clock.Set(SampleMoment());
        engine_->RegisterScene("First", std::move(build));
        engine_->RegisterScene("Second", [](engine::Scene& s) { s.Create("Floor"); });
        engine_->LoadSceneNow("First");
        engine_->Frame(1.0 / 60);
        engine_->log.ClearRecent();
        // The manager queued its first session's start when it woke; the tests look at the
        // events they raise themselves.
        if (auto* m = OrvoGameAnalytics::OGA_SDK_Manager::Instance(*engine_)) m->queue.clear();
    }

    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace analytics_test
