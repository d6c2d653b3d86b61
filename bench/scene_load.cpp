#include <benchmark/benchmark.h>

#include <memory>

#include "app/AppClasses.h"
#include "app/Match3Scene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"
#include "shell/PrefKeys.h"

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

// One game's start and end as a bot plays game after game on one engine: the last game's
// scenes unloaded (Restart), the level scene built from its kept build and woken (its board's
// backgrounds, borders, obstacles and first fill), and its first frame, at whose end the
// placeholders of the first fill go. Levels 1 to 100 in turn, as the fixed autoplay job.
void BM_LevelStartAndEnd(benchmark::State& state) {
    app::RegisterClasses();
    engine::Engine::Settings s = Settings();
    s.instantMotion = true;
    engine::Engine e(s);
    e.RegisterScene(app::Match3Scene::kName, [](engine::Scene& scene) { app::Match3Scene::BuildWithoutInterface(scene); });
    int level = 0;
    auto play = [&e, &level] {
        e.Restart(1);
        e.prefs.DeleteAll();
        e.prefs.SetInt(game::PrefKeys::FinalLevel, level % 100 + 1);
        ++level;
        e.LoadSceneNow(app::Match3Scene::kName);
        e.Frame(1.0 / 120.0);
    };
    // The first two builds read the scene's files; later ones copy the kept build.
    play();
    play();
    for (auto _ : state) {
        play();
        benchmark::DoNotOptimize(e.activeScene()->components().size());
    }
}
BENCHMARK(BM_LevelStartAndEnd)->Unit(benchmark::kMicrosecond);

}  // namespace
