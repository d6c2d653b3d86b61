// The analytics transport against the development server on loopback: bytes on the wire per
// event, events delivered per second, the time the pause drain holds the main thread, and what
// draining a long queue costs on disk (the queue file is rewritten after every accepted batch).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "analytics/OGA_EventFactory.h"
#include "analytics/OGA_SDK_Manager.h"
#include "analytics/OGA_UtilitySDK.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "engine/Scene.h"
#include "tests/support/LocalAnalyticsServer.h"

namespace {

using namespace OrvoGameAnalytics;

// Events as a level raises them: a resource change with its balance, item type and id.
OGA_EventModel LevelEvent(engine::Engine& e, int i) {
    OGA_Parameters p;
    p.Set("totalAmount", OGA_Value(1200 + i));
    p.Set("itemType", OGA_Value(std::string("Win")));
    p.Set("itemId", OGA_Value("Level" + std::to_string(i % 40 + 1)));
    return OGA_EventFactory::Create(e, "resource:Source:Coin:" + std::to_string(20 + i % 30), p);
}

// A first scene with the manager alone, pointed at `server`, quiet.
class World {
  public:
    World(const testing_support::LocalAnalyticsServer& server, const std::filesystem::path& dataDir) {
        engine::Engine::Settings s;
        s.logEcho = false;
        s.dataDir = dataDir;
        e = std::make_unique<engine::Engine>(s);
        e->RegisterScene("First", [&server](engine::Scene& scene) {
            scene.Create("OGA").AddComponentWith<OGA_SDK_Manager>([&server](OGA_SDK_Manager& m) {
                m.serverHost = server.Host();
                m.apiKey = server.Key();
                m.allowInsecureTransport = true;
                m.logMode = LogMode::Off;
            });
        });
        e->LoadSceneNow("First");
        m = OGA_SDK_Manager::Instance(*e);
        Drive([this] { return !m->isAuthenticating; });
        std::lock_guard<std::recursive_mutex> hold(m->_lock);
        m->queue.clear();
    }
    bool Drive(const std::function<bool()>& done, double step = 1.0) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::minutes(5)) return false;
            if (e->HasHttp() && e->http().InFlight() > 0) {
                e->http().WaitForActivity(std::chrono::milliseconds(5));
                e->FastForward(0.001, 0.001);
            } else {
                e->FastForward(step, step);
            }
        }
        return true;
    }
    void Fill(int n) {
        std::lock_guard<std::recursive_mutex> hold(m->_lock);
        for (int i = 0; i < n; ++i) m->queue.push_back(LevelEvent(*e, i));
    }

    std::unique_ptr<engine::Engine> e;
    OGA_SDK_Manager* m = nullptr;
};

void BM_TransportBytesPerEvent(benchmark::State& state) {
    engine::Engine e(testing_support::Quiet());
    const int n = static_cast<int>(state.range(0));
    std::vector<OGA_EventModel> batch;
    for (int i = 0; i < n; ++i) batch.push_back(LevelEvent(e, i));
    std::size_t raw = 0, wire = 0;
    for (auto _ : state) {
        const std::string doc = OGA_UtilitySDK::SerializeList(std::span<const OGA_EventModel>(batch));
        const std::string body = OGA_SDK_Manager::CompressGzip(doc);
        raw = doc.size();
        wire = body.size();
        benchmark::DoNotOptimize(body);
    }
    state.counters["json_bytes_per_event"] = static_cast<double>(raw) / n;
    state.counters["wire_bytes_per_event"] = static_cast<double>(wire) / n;
}
BENCHMARK(BM_TransportBytesPerEvent)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

// Batches of 10 sent one after another by the automatic flush (game time fast-forwarded, so
// the wall clock is the network's and the queue file's).
void BM_TransportEventsPerSecond(benchmark::State& state) {
    testing_support::LocalAnalyticsServer server;
    testing_support::TempDir dir;
    World w(server, dir.path());
    const int n = 1000;
    double seconds = 0;
    for (auto _ : state) {
        w.Fill(n);
        const auto start = std::chrono::steady_clock::now();
        if (!w.Drive([&] { return w.m->queue.empty() && !w.m->isSending; }))
            state.SkipWithError("the queue did not drain");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["events_per_s"] =
        static_cast<double>(n) * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_TransportEventsPerSecond)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The app paused with 25 events queued and a token held: the main thread is blocked for the
// save, three blocking batches and a save after each.
void BM_PauseDrain25Events(benchmark::State& state) {
    testing_support::LocalAnalyticsServer server;
    testing_support::TempDir dir;
    World w(server, dir.path());
    for (auto _ : state) {
        w.Fill(25);
        const auto start = std::chrono::steady_clock::now();
        w.e->Pause(true);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!w.m->queue.empty()) state.SkipWithError("the pause drain left events");
        w.e->Pause(false);
        std::lock_guard<std::recursive_mutex> hold(w.m->_lock);
        w.m->queue.clear();  // the resume's own events are not part of the next round
    }
}
BENCHMARK(BM_PauseDrain25Events)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A queue of N events drained by the automatic flush: the time, and the bytes the queue file
// is written with (each accepted batch rewrites the whole rest of the queue).
void BM_DrainLongQueue(benchmark::State& state) {
    testing_support::LocalAnalyticsServer server;
    testing_support::TempDir dir;
    World w(server, dir.path());
    const int n = static_cast<int>(state.range(0));
    double written = 0;
    for (auto _ : state) {
        w.Fill(n);
        w.m->SaveQueue();
        written = static_cast<double>(engine::files::SizeOf(w.m->FilePath()));
        // Every batch starts right after the save that followed the last one; the file is then
        // what that save wrote.
        w.e->http().SetObserver([&](const engine::HttpRequest& r, bool) {
            if (r.url.find("api.php") != std::string::npos && written > 0)
                written += static_cast<double>(engine::files::SizeOf(w.m->FilePath()));
        });
        if (!w.Drive([&] { return w.m->queue.empty() && !w.m->isSending; }))
            state.SkipWithError("the queue did not drain");
        w.e->http().SetObserver({});
    }
    state.counters["events"] = n;
    state.counters["file_MB_written"] = written / 1e6;
    state.counters["file_bytes_written_per_event"] = written / n;
}
BENCHMARK(BM_DrainLongQueue)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
