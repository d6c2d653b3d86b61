#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/sdl/OffscreenRenderer.h"

namespace {

// A data directory of its own, gone at the end.
class Folder {
  public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qandan-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// A launch as `qandan --data-dir DIR --screenshot ...` makes it, up to its first frame drawn
// at 1080 x 1920 with the software renderer: the game started on the data directory (store,
// scenes, the first scene built), one frame run, the off-screen surface and its fonts opened
// and the frame drawn, its sprites rasterised (or read back). Writing the PNG is left out.
bool Launch(const std::filesystem::path& dataDir, std::string& why) {
    std::ostringstream out, err;
    app::ParseResult parsed =
        app::ParseArgs({"--data-dir", dataDir.string(), "--screenshot", "unused.png", "--after", "0"}, out, err);
    if (!parsed.options) {
        why = err.str();
        return false;
    }
    int code = 0;
    auto game = app::Game::Start(*parsed.options, {}, 1080, 1920, err, code);
    if (!game) {
        why = err.str();
        return false;
    }
    engine::Engine& e = game->engine();
    e.Frame(app::kHeadlessFrame);
    engine::sdl::OffscreenRenderer picture;
    if (!picture.Open(1080, 1920) || !picture.Draw(e)) {
        why = picture.Error();
        return false;
    }
    benchmark::DoNotOptimize(picture.width());
    return true;
}

std::uintmax_t CacheBytes(const std::filesystem::path& dataDir) {
    std::uintmax_t bytes = 0;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dataDir / "cache", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) bytes += it->file_size(ec);
    return bytes;
}

// The first launch on a data directory: nothing rasterised is kept yet.
void BM_StartupFirstFrame1080x1920Cold(benchmark::State& state) {
    std::uintmax_t cache = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<Folder>();
        state.ResumeTiming();
        std::string why;
        if (!Launch(data->path(), why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.PauseTiming();
        cache = CacheBytes(data->path());
        data.reset();
        state.ResumeTiming();
    }
    state.counters["cache_mb"] = static_cast<double>(cache) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartupFirstFrame1080x1920Cold)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every later launch: the same data directory, after a first launch on it.
void BM_StartupFirstFrame1080x1920(benchmark::State& state) {
    Folder data;
    std::string why;
    if (!Launch(data.path(), why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    for (auto _ : state) {
        if (!Launch(data.path(), why)) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
    state.counters["cache_mb"] = static_cast<double>(CacheBytes(data.path())) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StartupFirstFrame1080x1920)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
