/*
 * Fills the global component registry once, and hands the engine a builder for each content scene
 * that builds it and then runs the caller's hook.
 */
#include "app/AppClasses.h"

#include <mutex>
#include <utility>

#include "analytics/OGA_Classes.h"
#include "board/GameClasses.h"
#include "engine/EngineClasses.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace app {

void RegisterClasses() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::ComponentRegistry& r = engine::ComponentRegistry::Global();
        engine::RegisterEngineClasses(r);
        OrvoGameAnalytics::RegisterClasses(r);
        game::RegisterGameClasses(r);
    });
}

void RegisterContentScene(engine::Engine& engine, const std::string& name, std::function<void(engine::Scene&)> built) {
    RegisterClasses();
    // The name is captured by value because the parameter is only a reference, which may be gone
    // when the builder runs.
    engine.RegisterScene(name, [name, built = std::move(built)](engine::Scene& s) {
        engine::SceneContent::Of(s.engine()).BuildScene(s, name);
        if (built) built(s);
    });
}

}  // namespace app
