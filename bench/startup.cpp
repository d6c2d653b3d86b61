#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/GameApp.h"
#include "engine/Engine.h"

namespace {

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        std::getline(status, key);
    }
    return 0;
}

// From nothing to the first frame of the game's first scene, headless: the engine, every
// scene registered, the scene built from content, one frame run. The desktop adds the
// window and the first rasterisation on top of this.
void BM_StartupToFirstFrame(benchmark::State& state) {
    double rss = 0;
    for (auto _ : state) {
        engine::Engine::Settings s;
        s.logEcho = false;
        s.contentDir = app::DefaultContentDir({});
        engine::Engine game(s);
        std::string first = app::RegisterScenes(game);
        if (!first.empty()) game.LoadSceneNow(first);
        game.Frame(1.0 / 120.0);
        rss = std::max(rss, ResidentMegabytes());
    }
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
