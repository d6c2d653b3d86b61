// The analytics event-list document: our writer and reader against nlohmann-json writing and
// reading the same document, on 1,000 and 100,000 events such as the game queues (Persian text
// included). Figures: MB/s of each direction (of our document's size) and, in the ratio
// benchmarks, how many times faster ours is, timed side by side in the same run.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analytics/OGA_EventModel.h"
#include "analytics/OGA_UtilitySDK.h"

namespace {

using OrvoGameAnalytics::OGA_EventModel;
using OrvoGameAnalytics::OGA_Parameters;
using OrvoGameAnalytics::OGA_UtilitySDK;

std::string Hex(std::mt19937_64& rng, int digits) {
    static const char* kHex = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i) s.push_back(kHex[rng() & 15]);
    return s;
}

// Laid out 8-4-4-4-12 like a version 4 UUID. The digits at 12 and 16 are skipped and a fixed "4"
// and "a" stand in their places, so the result still has 32 hex digits.
std::string Guid(std::mt19937_64& rng) {
    std::string h = Hex(rng, 32);
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-4" + h.substr(13, 3) + "-a" + h.substr(17, 3) + "-" + h.substr(20);
}

// A session's worth of events, repeated: mostly resource and design events, some progression,
// business, health, error (Persian log text with a stack) and a session start with its device
// description.
std::vector<OGA_EventModel> RealisticEvents(std::size_t count) {
    // A fixed seed makes the same events on each run, so figures from two runs are for the same
    // document.
    std::mt19937_64 rng(7);
    const std::string player = Guid(rng);
    std::string session = Guid(rng);
    std::vector<OGA_EventModel> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        OGA_EventModel e;
        e.event_id = Hex(rng, 32);
        e.player_id = player;
        e.session_id = session;
        // The offsets keep each number at a fixed width without padding: minutes run from 10 to
        // 59, seconds from 10 to 58, milliseconds from 100 to 999. Event 1 is stamped
        // 08:11:11.101.
        e.timestamp = "2025-03-01 08:" + std::to_string(10 + i % 50) + ":" + std::to_string(10 + i % 49) + "." +
                      std::to_string(100 + i % 900);
        int level = static_cast<int>(i % 40) + 1;
        // The last digit of the index picks the kind, so the mix is the same in each run of ten
        // events apart from the session starts.
        switch (i % 10) {
            case 0:
                // One event in 200, the first included, opens a session: 5 in 1,000 events and 500
                // in 100,000. The other multiples of ten fall through and become coin sinks.
                if (i % 200 == 0) {
                    session = Guid(rng);
                    e.session_id = session;
                    e.event_name = "session_start";
                    e.parameters = OGA_Parameters{{"device_model", "Samsung SM-A525F"},
                                                  {"os", "Android OS 13 / API-33 (TP1A.220624.014/A525FXXU4DWB1)"},
                                                  {"processor_model", "ARM64 FP ASIMD AES"},
                                                  {"graphics_device", "Adreno (TM) 618"},
                                                  {"platform", "Android"},
                                                  {"language", "Persian"},
                                                  {"total_system_memory_mb", 5622},
                                                  {"total_vram_mb", 1024},
                                                  {"battery_level_percent", 64},
                                                  {"battery_status", "Discharging"},
                                                  {"screen_resolution", "1080x2400"},
                                                  {"screen_dpi", 411.0f},
                                                  {"connection_type", "ReachableViaLocalAreaNetwork"},
                                                  {"build_version", "0.0.1"}};
                    break;
                }
                [[fallthrough]];
            case 1:
            case 2:
                e.event_name = "resource:Sink:Coin:" + std::to_string(300 + i % 600);
                e.parameters = OGA_Parameters{{"totalAmount", static_cast<float>(i % 5000)},
                                              {"itemType", "BuyBooster"},
                                              {"itemId", "Buy 3 Booster" + std::to_string(i % 5 + 1)}};
                break;
            case 3:
                e.event_name = "resource:Source:Coin:" + std::to_string(40 + i % 60);
                e.parameters = OGA_Parameters{{"totalAmount", static_cast<float>(i % 7000)},
                                              {"itemType", "Win"},
                                              {"itemId", "Win Level" + std::to_string(level)}};
                break;
            case 4:
                e.event_name = "design:MainPage:Tasks:Task" + std::to_string(i % 30);
                e.parameters = OGA_Parameters{{"value", 0.0f}};
                break;
            case 5:
                e.event_name = "progression:Complete:Level" + std::to_string(level);
                e.parameters = OGA_Parameters{{"score", 0}};
                break;
            case 6:
                e.event_name = "business:IRR:490000:Shop";
                e.parameters = OGA_Parameters{{"itemId", "بسته بزرگ سکه"}, {"storeType", "Myket"}};
                break;
            case 7:
                e.event_name = "health";
                e.parameters = OGA_Parameters{{"average_fps", 58.0f},
                                              {"min_fps", 31.0f},
                                              {"battery_level_percent", 63},
                                              {"battery_status", "Discharging"},
                                              {"interval_seconds", 60}};
                break;
            case 8:
                e.event_name = "error:Warning";
                // The quotes, line breaks and tab have to be escaped in JSON, and the Persian
                // letters take more than one byte in UTF-8, so this event tests more than plain
                // copying of text.
                e.parameters = OGA_Parameters{
                    {"message", "[OGA] ارسال دسته ناموفق بود: \"timeout\" \n at OGA_SDK_Manager.SendBatch ()\n"
                                " at Transport.Post (string url, byte[] body)\tline 212"},
                    {"count", static_cast<int>(i % 9) + 1}};
                break;
            default:
                e.event_name = "resource:Sink:Live:1";
                e.parameters = OGA_Parameters{{"totalAmount", 4.0f}, {"itemType", "Lose"}, {"itemId", "Lose In Level"}};
                break;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// Copies the events into nlohmann's own tree, with the same field names, so its writer starts from
// its native form as ours starts from the event list.
nlohmann::json ToJson(const std::vector<OGA_EventModel>& events) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& e : events) {
        nlohmann::json params = nlohmann::json::object();
        for (const auto& [k, v] : e.parameters) {
            const auto& s = v.storage();
            // Tried in turn, as the variant holds one type at a time; a value that is none of the
            // three is written as null.
            if (auto* str = std::get_if<std::string>(&s)) params[k] = *str;
            else if (auto* i = std::get_if<std::int32_t>(&s)) params[k] = *i;
            else if (auto* f = std::get_if<float>(&s)) params[k] = *f;
            else params[k] = nullptr;
        }
        list.push_back({{"event_id", e.event_id},
                        {"event_name", e.event_name},
                        {"player_id", e.player_id},
                        {"session_id", e.session_id},
                        {"timestamp", e.timestamp.value_or("")},
                        {"parameters", std::move(params)}});
    }
    return nlohmann::json{{"events", std::move(list)}};
}

// One data set in three forms: the events feed our writer, the tree feeds nlohmann's, and the
// document, made by our writer, is read by both readers.
struct Fixture {
    std::vector<OGA_EventModel> events;
    std::string document;
    nlohmann::json dom;
};

const Fixture& Get(std::size_t count) {
    // Built once for each event count and kept for the whole run, since several benchmarks share
    // it and 100,000 events take time to make. References handed out stay valid when another count
    // is added, as std::map does not move its entries.
    static std::map<std::size_t, Fixture> cache;
    auto it = cache.find(count);
    if (it == cache.end()) {
        Fixture f;
        f.events = RealisticEvents(count);
        f.document = OGA_UtilitySDK::SerializeList(f.events);
        f.dom = ToJson(f.events);
        it = cache.emplace(count, std::move(f)).first;
    }
    return it->second;
}

void Bytes(benchmark::State& state, const Fixture& f) {
    // Counted by the size of our document in the nlohmann benchmarks too, so the speeds compare
    // time for the same events, even if its own output differs in length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(f.document.size()));
    state.counters["events"] = static_cast<double>(f.events.size());
}

void BM_AnalyticsSerializeList(benchmark::State& state) {
    // Fetched before the loop, so building the data is outside the measured time.
    const Fixture& f = Get(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(OGA_UtilitySDK::SerializeList(f.events));
    Bytes(state, f);
}

void BM_AnalyticsDeserializeList(benchmark::State& state) {
    const Fixture& f = Get(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto events = OGA_UtilitySDK::DeserializeList(f.document);
        // A reader that drops events would look fast, so a wrong count fails the benchmark. Just
        // the number is compared, not the contents.
        if (events.size() != f.events.size()) state.SkipWithError("lost events");
        benchmark::DoNotOptimize(events);
    }
    Bytes(state, f);
}

void BM_NlohmannWrite(benchmark::State& state) {
    const Fixture& f = Get(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(f.dom.dump());
    Bytes(state, f);
}

void BM_NlohmannRead(benchmark::State& state) {
    const Fixture& f = Get(static_cast<std::size_t>(state.range(0)));
    // Yields a generic tree, where our reader yields event objects, so the two parse the same text
    // but build different results.
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(f.document));
    Bytes(state, f);
}

// Best of several timed runs of `f`, in seconds; enough runs to fill about `budget` seconds.
template <class F>
double Best(F&& f, double budget) {
    using Clock = std::chrono::steady_clock;
    double best = 1e300, spent = 0;
    // At least three runs, then more until the budget or 1,000 runs is reached. With a budget of
    // 0.5 s, runs of 0.2 s stop after three and runs of 0.01 s after about fifty; runs of 0.0001 s
    // stop at 1,000, having used 0.1 s.
    for (int i = 0; i < 3 || (spent < budget && i < 1000); ++i) {
        auto t0 = Clock::now();
        f();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        // The minimum is kept rather than the mean, as other work on the machine tends to make a
        // run longer, not shorter.
        best = std::min(best, s);
        spent += s;
    }
    return best;
}

// Ours and nlohmann-json on the same document, timed in turn within one benchmark, so the
// ratio does not depend on the machine's state between two separate runs.
void Ratio(benchmark::State& state, bool write) {
    const Fixture& f = Get(static_cast<std::size_t>(state.range(0)));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        if (write) {
            ours = Best([&] { benchmark::DoNotOptimize(OGA_UtilitySDK::SerializeList(f.events)); }, 0.5);
            theirs = Best([&] { benchmark::DoNotOptimize(f.dom.dump()); }, 0.5);
        } else {
            ours = Best([&] { benchmark::DoNotOptimize(OGA_UtilitySDK::DeserializeList(f.document)); }, 0.5);
            theirs = Best([&] { benchmark::DoNotOptimize(nlohmann::json::parse(f.document)); }, 0.5);
        }
    }
    const double mb = static_cast<double>(f.document.size()) / 1e6;
    state.counters["ours_MBps"] = mb / ours;
    state.counters["nlohmann_MBps"] = mb / theirs;
    // Above 1 means ours is faster: 40 ms against 200 ms gives 5. Both speeds use the same size,
    // so the ratio of times is also the ratio of speeds.
    state.counters["ratio"] = theirs / ours;
}

void BM_AnalyticsJsonWriteRatio(benchmark::State& state) { Ratio(state, true); }
void BM_AnalyticsJsonReadRatio(benchmark::State& state) { Ratio(state, false); }

}  // namespace

// The argument is the number of events, read back through state.range(0).
BENCHMARK(BM_AnalyticsSerializeList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannWrite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyticsDeserializeList)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One iteration is enough, because Best already repeats the work inside it and a further pass
// would just overwrite both times.
BENCHMARK(BM_AnalyticsJsonWriteRatio)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyticsJsonReadRatio)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
