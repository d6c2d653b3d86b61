#include <benchmark/benchmark.h>

#include <memory>

#include "app/AppClasses.h"
#include "app/Match3Scene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace {

engine::Engine::Settings Settings() {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    return s;
}

// "Match3" from its files as a level's first load finds them: the scene file, the templates,
// sounds and animations it names read and parsed, every object and component made and every
// reference resolved. A new engine each time (its making is not timed).
void BM_LoadMatch3FromFiles(benchmark::State& state) {
    app::RegisterClasses();
    for (auto _ : state) {
        state.PauseTiming();
        auto e = std::make_unique<engine::Engine>(Settings());
        auto scene = std::make_unique<engine::Scene>(*e, app::Match3Scene::kName, -1, engine::Scene::Kind::Regular);
        state.ResumeTiming();
        engine::SceneContent::Of(*e).BuildScene(*scene, app::Match3Scene::kName);
        benchmark::DoNotOptimize(scene->roots().size());
        state.PauseTiming();
        scene.reset();
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadMatch3FromFiles)->Unit(benchmark::kMicrosecond);

// Building "Match3" again for the next level: its files were read at the first load.
void BM_BuildMatch3(benchmark::State& state) {
    app::RegisterClasses();
    engine::Engine e(Settings());
    {
        engine::Scene first(e, app::Match3Scene::kName, -1, engine::Scene::Kind::Regular);
        engine::SceneContent::Of(e).BuildScene(first, app::Match3Scene::kName);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<engine::Scene>(e, app::Match3Scene::kName, -1, engine::Scene::Kind::Regular);
        state.ResumeTiming();
        engine::SceneContent::Of(e).BuildScene(*scene, app::Match3Scene::kName);
        benchmark::DoNotOptimize(scene->roots().size());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMatch3)->Unit(benchmark::kMicrosecond);

}  // namespace
