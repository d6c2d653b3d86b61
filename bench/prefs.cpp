/*
 * Times a frame's worth of preference writes together with the commit that stores them in a file
 * under the temporary directory. Keys and texts are built before the loop, so making them costs
 * the timed part nothing. The store lives in an inner scope and is destroyed before its directory
 * is removed.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A heavy frame: 1,000 writes, half ints and half strings, then the end-of-frame commit into
// a real file. Keys repeat across frames as a game's would; values change every frame.
void BM_PrefsFrameOf1000Writes(benchmark::State& state) {
    // The process id keeps two runs at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("bench-prefs-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::Log log;
    log.SetEcho(false);
    {
        engine::Prefs prefs(log);
        if (!prefs.Open(dir / "prefs.db")) {
            state.SkipWithError("cannot open the store");
            return;
        }
        constexpr int kWrites = 1000;
        std::vector<std::string> keys;
        for (int i = 0; i < kWrites; ++i) keys.push_back("progress.level." + std::to_string(i));
        std::vector<std::string> texts;
        // Texts run from 15 to 78 characters, so string sizes vary.
        for (int i = 0; i < 64; ++i)
            texts.push_back("reward-" + std::string(static_cast<std::size_t>(8 + i), 'r'));

        int frame = 0;
        for (auto _ : state) {
            ++frame;
            for (int i = 0; i < kWrites; ++i) {
                // Key 1 gets texts[2] in frame 1 and texts[3] in frame 2.
                if (i % 2 == 0)
                    prefs.SetInt(keys[i], frame + i);
                else
                    prefs.SetString(keys[i], texts[static_cast<std::size_t>(frame + i) % texts.size()]);
            }
            prefs.Commit();
            // Leaves the loop instead of returning, so the directory is still removed below.
            if (prefs.HasPendingWrites()) {
                state.SkipWithError("commit failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * kWrites);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsFrameOf1000Writes)->Unit(benchmark::kMillisecond);

}  // namespace
