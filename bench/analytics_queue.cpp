// Raising one design event into the maker's queue: validation, the composed name, a fresh id,
// the UTC timestamp and the append, as the game's components do it (the log at the shipped
// level, so no debug line is composed).
#include <benchmark/benchmark.h>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"

namespace {

using namespace OrvoGameAnalytics;

void BM_AnalyticsDesignEventIntoQueue(benchmark::State& state) {
    engine::Engine::Settings settings;
    settings.logEcho = false;
    engine::Engine engine(settings);
    engine.RegisterScene("First", [](engine::Scene& s) {
        s.Create("OGA").AddComponentWith<OGA_SDK_Manager>([](OGA_SDK_Manager& m) { m.logMode = LogMode::Warning; });
    });
    engine.LoadSceneNow("First");
    engine.Frame(1.0 / 60);
    OGA_SDK_Manager& manager = *OGA_SDK_Manager::Instance(engine);

    constexpr std::size_t kDrainAt = 100000;
    for (auto _ : state) {
        OGA_Analytics::DesignEvent(engine, "MainPage:Cutscenes:Cutscene3:Open", 0);
        if (manager.queue.size() >= kDrainAt) {
            state.PauseTiming();  // a queue that grows without end would measure the allocator instead
            manager.queue.clear();
            state.ResumeTiming();
        }
    }
    if (engine.log.Count("[OGA]") != 0) state.SkipWithError("events were rejected");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_AnalyticsDesignEventIntoQueue)->Unit(benchmark::kMicrosecond);

}  // namespace
