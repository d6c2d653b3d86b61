/*
 * Times how long a board takes to read its level and come up, reusing one engine and one loaded
 * scene. Level numbers come from the grid's own text and are taken in turn. Each pass first clears
 * the old board with the timer paused, then loads the level's properties and enables the grid with
 * it running.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/Match3Scene.h"
#include "board/LevelFile.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"

namespace {

std::vector<int> ShippedLevels(engine::Engine& e) {
    std::vector<int> out;
    game::MyGrid* grid = e.Find("Board")->GetComponent<game::MyGrid>();
    // A line whose first field does not parse as a number adds no level.
    for (auto line : game::LevelFile::SplitLines(grid->textFile->text))
        if (auto n = game::LevelFile::ParseInt(game::LevelFile::SplitFields(line)[0])) out.push_back(*n);
    return out;
}

// Reading a level's line and building its board (backgrounds, borders, obstacles, predefined
// pieces, the first fill), each shipped level in turn; the time is per level. Taking the
// previous board down is not timed.
void BM_ReadAndBuildLevel(benchmark::State& state) {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    engine::Engine e(s);
    app::Match3Scene::Register(e);
    e.LoadSceneNow(app::Match3Scene::kName);
    game::MyGrid& grid = *e.Find("Board")->GetComponent<game::MyGrid>();
    const std::vector<int> levels = ShippedLevels(e);
    std::size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid.SetEnabled(false);
        grid.StopAllRoutines();
        engine::GameObject& board = grid.gameObject();
        // Counting up reaches each child only while Destroy leaves the child list unchanged, so
        // the frame comes after the loop.
        for (int i = 0; i < board.childCount(); ++i) e.Destroy(*board.GetChild(i));
        e.Frame(1.0 / 120.0);
        // With three levels, passes 0 to 4 take entries 0, 1, 2, 0, 1.
        const int level = levels[next++ % levels.size()];
        state.ResumeTiming();

        // A second clock, because the slowest single pass is lost in the benchmark's average.
        const auto start = std::chrono::steady_clock::now();
        grid.LoadLevelProperties(level);
        grid.SetEnabled(true);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        benchmark::DoNotOptimize(grid.Pieces(0, 0));
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["slowest_us"] = slowest;
}
BENCHMARK(BM_ReadAndBuildLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
