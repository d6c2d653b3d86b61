#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SkeletonAnimation.h"
#include "engine/SkeletonData.h"

namespace {

std::shared_ptr<const engine::SkeletonData> Fan() {
    return std::make_shared<engine::SkeletonData>(engine::SkeletonData::FromJson(nlohmann::json::parse(R"({
        "animations": [{"name": "Turn", "bones": {
            "Hub": {"offset": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [0, 0.1]}, {"time": 2, "value": [0, 0]}]},
            "Hub/Blade": {"rotation": [{"time": 0, "value": 0}, {"time": 2, "value": 360}]}}}]})")));
}

// `count` fans each turning its blade in a loop, headless.
std::unique_ptr<engine::Engine> EngineWithRigs(int count) {
    engine::Engine::Settings s;
    s.logEcho = false;
    auto e = std::make_unique<engine::Engine>(s);
    auto fan = Fan();
    e->RegisterScene("Bench", [count, fan](engine::Scene& scene) {
        for (int i = 0; i < count; ++i) {
            auto& root = scene.Create("Fan");
            scene.Create("Blade", &scene.Create("Hub", &root));
            auto& rig = root.AddComponent<engine::SkeletonAnimation>();
            rig.skeleton = fan;
            rig.animationName = "Turn";
            rig.loop = true;
        }
    });
    e->LoadSceneNow("Bench");
    return e;
}

// A headless frame with 1,000 playing rigs: they keep time off the clock, so this is the
// frame of an empty scene.
void BM_FrameWith1000PlayingRigs(benchmark::State& state) {
    auto e = EngineWithRigs(1000);
    for (auto _ : state) e->Frame(1.0 / 120.0);
}
BENCHMARK(BM_FrameWith1000PlayingRigs)->Unit(benchmark::kMicrosecond);

// What the desktop asks of them each frame: every bone's pose.
void BM_PoseOf1000Rigs(benchmark::State& state) {
    auto e = EngineWithRigs(1000);
    const auto rigs = e->FindObjectsOfType<engine::SkeletonAnimation>();
    for (auto _ : state) {
        e->Frame(1.0 / 120.0);
        std::size_t bones = 0;
        for (const auto* rig : rigs) bones += rig->Pose().size();
        benchmark::DoNotOptimize(bones);
    }
}
BENCHMARK(BM_PoseOf1000Rigs)->Unit(benchmark::kMicrosecond);

}  // namespace
