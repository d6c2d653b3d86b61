// The maker's queue: raising one event into it, saving and loading a queue file of many
// events, and starting a session with the device's description, as the game's manager does
// them (the log at the shipped level, so no debug line is composed).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "analytics/OGA_Analytics.h"
#include "analytics/OGA_ErrorHandler.h"
#include "analytics/OGA_HealthHandler.h"
#include "analytics/OGA_SDK_Manager.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"

namespace {

using namespace OrvoGameAnalytics;

// A data directory of its own, removed at the end.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qandan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// An engine whose first scene holds the manager and its handlers, as the game places them.
std::unique_ptr<engine::Engine> Game(const std::filesystem::path& dataDir) {
    engine::Engine::Settings settings;
    settings.logEcho = false;
    settings.dataDir = dataDir;
    auto engine = std::make_unique<engine::Engine>(settings);
    engine->RegisterScene("First", [](engine::Scene& s) {
        engine::GameObject& o = s.Create("OGA");
        o.AddComponentWith<OGA_SDK_Manager>([](OGA_SDK_Manager& m) {
            m.logMode = LogMode::Warning;
            m.batchSize = 1 << 30;  // the queue grows here without a send
            m.ResourceCurrency = {"Coin"};
            m.ResourceType = {"BuyBooster"};
        });
        o.AddComponent<OGA_ErrorHandler>();
        o.AddComponent<OGA_HealthHandler>();
    });
    engine->LoadSceneNow("First");
    engine->Frame(1.0 / 60);
    return engine;
}

// The game's mix: resource events with three parameters, design and progression events.
void FillQueue(engine::Engine& e, std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        switch (i % 3) {
            case 0:
                OGA_Analytics::ResourceEvent(e, ResourceFlowType::Sink, "Coin", 900, static_cast<float>(i),
                                             "BuyBooster", "Buy 3 Booster2");
                break;
            case 1:
                OGA_Analytics::DesignEvent(e, "MainPage:Cutscenes:Cutscene3:Open", 0);
                break;
            default:
                OGA_Analytics::ProgressionEvent(e, ProgressionStatus::Complete, "Level12", 1450);
                break;
        }
    }
}

void BM_AnalyticsDesignEventIntoQueue(benchmark::State& state) {
    std::unique_ptr<engine::Engine> engine = Game({});
    OGA_SDK_Manager& manager = *OGA_SDK_Manager::Instance(*engine);
    manager.queue.clear();
    constexpr std::size_t kDrainAt = 100000;
    for (auto _ : state) {
        OGA_Analytics::DesignEvent(*engine, "MainPage:Cutscenes:Cutscene3:Open", 0);
        if (manager.queue.size() >= kDrainAt) {
            state.PauseTiming();  // a queue that grows without end would measure the allocator instead
            manager.queue.clear();
            state.ResumeTiming();
        }
    }
    if (engine->log.Count("[OGA]") != 0) state.SkipWithError("events were rejected");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_AnalyticsDesignEventIntoQueue)->Unit(benchmark::kMicrosecond);

// The whole queue written over the file: the document, the temporary file synced to disk, the
// rename and the folder synced.
void BM_QueueSave(benchmark::State& state) {
    ScratchDir dir;
    std::unique_ptr<engine::Engine> engine = Game(dir.path());
    OGA_SDK_Manager& manager = *OGA_SDK_Manager::Instance(*engine);
    FillQueue(*engine, state.range(0) - static_cast<std::int64_t>(manager.queue.size()));
    for (auto _ : state) manager.SaveQueue();
    const auto size = engine::files::SizeOf(manager.FilePath());
    if (size == 0 || engine->log.Count("[OGA]") != 0) state.SkipWithError("the queue was not saved");
    state.counters["file_mb"] = static_cast<double>(size) / (1024.0 * 1024.0);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_QueueSave)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The file read at launch: read, decoded, and every event given an id if it lacks one.
void BM_QueueLoad(benchmark::State& state) {
    ScratchDir dir;
    std::unique_ptr<engine::Engine> engine = Game(dir.path());
    OGA_SDK_Manager& manager = *OGA_SDK_Manager::Instance(*engine);
    FillQueue(*engine, state.range(0) - static_cast<std::int64_t>(manager.queue.size()));
    manager.SaveQueue();
    std::size_t loaded = 0;
    for (auto _ : state) {
        std::vector<OGA_EventModel> events = manager.LoadQueue();
        loaded = events.size();
        benchmark::DoNotOptimize(events.data());
    }
    if (loaded != static_cast<std::size_t>(state.range(0)))
        state.SkipWithError("the queue did not load whole");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_QueueLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A session's start on this machine: the flags, the preference store committed to its file,
// the handlers, a new id and the session_start event with the device's description (battery
// and network read anew each time).
void BM_SessionStartWithDeviceMetadata(benchmark::State& state) {
    ScratchDir dir;
    std::unique_ptr<engine::Engine> engine = Game(dir.path());
    OGA_SDK_Manager& manager = *OGA_SDK_Manager::Instance(*engine);
    for (auto _ : state) {
        state.PauseTiming();
        manager.InternalEndSession();
        manager.queue.clear();
        state.ResumeTiming();
        manager.InternalStartSession();
    }
    if (manager.queue.size() != 1 || manager.queue.back().event_name != "session_start")
        state.SkipWithError("no session started");
}
BENCHMARK(BM_SessionStartWithDeviceMetadata)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
