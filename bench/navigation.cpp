#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/NavMesh.h"
#include "engine/SceneFile.h"

namespace {

std::unique_ptr<engine::Engine> HouseEngine() {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    return std::make_unique<engine::Engine>(s);
}

// One path query from the kitchen's back corner behind the stove, through the doorway, past
// the cushions to the living room's front right corner: the longest walk the story asks for.
void BM_NavPathAcrossTheHouse(benchmark::State& state) {
    auto e = HouseEngine();
    auto mesh = engine::SceneContent::Of(*e).NavFloor("house");
    if (!mesh) {
        state.SkipWithError("content/navigation/house.json does not build");
        return;
    }
    std::size_t corners = 0;
    for (auto _ : state) {
        const auto path = mesh->FindPath({-11.5f, 4.0f}, {11.5f, 0.8f});
        corners = path.corners.size();
        benchmark::DoNotOptimize(corners);
    }
    state.counters["corners"] = static_cast<double>(corners);
}
BENCHMARK(BM_NavPathAcrossTheHouse)->Unit(benchmark::kMicrosecond);

// Reading the house's floor and building its navigation mesh, as the first scene that names it does.
void BM_NavBuildHouseFloor(benchmark::State& state) {
    for (auto _ : state) {
        auto e = HouseEngine();
        benchmark::DoNotOptimize(engine::SceneContent::Of(*e).NavFloor("house"));
    }
}
BENCHMARK(BM_NavBuildHouseFloor)->Unit(benchmark::kMillisecond);

}  // namespace
