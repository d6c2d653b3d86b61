#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/Files.h"
#include "tools/autoplay/Autoplay.h"

namespace {

// Headless autoplay on one core: the hint policy over every shipped level, one game per
// level and seed, fast-forwarding game time; the start of each game (the level scene built
// anew) is part of the figure.
void BM_AutoplayMovesPerSecond(benchmark::State& state) {
    autoplay::Player player;
    player.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    const auto text = engine::files::ReadText(player.contentDir / "levels.txt");
    const std::vector<int> levels = text ? autoplay::LevelsOf(*text) : std::vector<int>{};
    long long moves = 0, games = 0;
    double seconds = 0;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int level : levels) {
            autoplay::GameResult r = player.Play({level, seed, autoplay::Policy::Hint});
            moves += r.movesMade;
            ++games;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++seed;
    }
    state.counters["moves_per_s"] = seconds > 0 ? static_cast<double>(moves) / seconds : 0;
    state.counters["moves_per_game"] = games ? static_cast<double>(moves) / static_cast<double>(games) : 0;
}
BENCHMARK(BM_AutoplayMovesPerSecond)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
