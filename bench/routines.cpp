#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

struct Host : engine::Component {};

engine::Routine LongWait(double seconds) {
    for (;;) co_await engine::WaitForSeconds(seconds);
}

std::unique_ptr<engine::Engine> EngineWithRoutines(int count, double wait) {
    engine::Engine::Settings s;
    s.logEcho = false;
    auto e = std::make_unique<engine::Engine>(s);
    e->RegisterScene("Bench", [](engine::Scene& scene) { scene.Create("Host").AddComponent<Host>(); });
    e->LoadSceneNow("Bench");
    auto* host = e->FindObjectOfType<Host>();
    for (int i = 0; i < count; ++i) host->StartRoutine(LongWait(wait));
    return e;
}

// One frame with 10,000 routines waiting on game time, none of them due.
void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
    auto e = EngineWithRoutines(10000, 1e9);
    for (auto _ : state) e->Frame(1.0 / 120.0);
    state.counters["routines"] = static_cast<double>(e->routines().Count());
}
BENCHMARK(BM_FrameWith10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

// The same routines all waking every frame (waits shorter than a frame).
void BM_FrameWith10000WakingRoutines(benchmark::State& state) {
    auto e = EngineWithRoutines(10000, 0.001);
    for (auto _ : state) e->Frame(1.0 / 120.0);
}
BENCHMARK(BM_FrameWith10000WakingRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
