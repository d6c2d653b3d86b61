#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/sdl/OffscreenRenderer.h"
#include "shell/PrefKeys.h"
#include "engine/NavMeshAgent.h"
#include "engine/TimelinePlayer.h"
#include "story/AllObjectsStates.h"
#include "story/CharacterBehaviorManager.h"
#include "story/CutsceneManagerNew.h"
#include "story/ObjectManager.h"
#include "story/ObjectsManager.h"

namespace {

using game::PrefKeys;

// The shipped main page on a house renovated everywhere: the first variant of every place
// applied, past the opening of the story so nothing plays by itself.
std::unique_ptr<engine::Engine> RenovatedMainPage() {
    engine::Engine::Settings s;
    s.logEcho = false;
    s.contentDir = app::DefaultContentDir({});
    auto e = std::make_unique<engine::Engine>(s);
    app::RegisterScenes(*e);
    e->prefs.SetInt(PrefKeys::NextCutsceneNumber, 3);
    e->prefs.SetInt(PrefKeys::FinalLevel, 20);
    e->LoadSceneNow("MainPage");
    for (game::ObjectsManager* place : e->activeScene()->FindObjectsOfType<game::ObjectsManager>(true)) {
        const auto& first = place->groupOfObjects.front();
        for (const auto& o : first.objects)
            if (o) e->prefs.SetInt(PrefKeys::StateNumber(o->gameObject().name), 1);
    }
    return e;
}

// Restoring the whole house from the stored states, as the main page does when it opens.
void BM_RestoreHouse(benchmark::State& state) {
    auto e = RenovatedMainPage();
    std::vector<engine::GameObject*> variants;
    for (game::ObjectManager* o : e->activeScene()->FindObjectsOfType<game::ObjectManager>(true))
        variants.push_back(&o->gameObject());
    auto* restore = e->activeScene()->FindObjectOfType<game::AllObjectsStates>(true);
    for (auto _ : state) {
        state.PauseTiming();
        for (engine::GameObject* v : variants) v->SetActive(true);
        state.ResumeTiming();
        restore->OnEnable();
    }
    state.counters["objects"] = static_cast<double>(variants.size());
}
BENCHMARK(BM_RestoreHouse)->Unit(benchmark::kMicrosecond);

// One main-page frame with the house, drawn off-screen with the software renderer at
// 540 x 960: the frame's logic and its drawing.
void BM_MainPageFrame540x960(benchmark::State& state) {
    auto e = RenovatedMainPage();
    e->screen = {540, 960};
    for (int i = 0; i < 120; ++i) e->Frame(1.0 / 60);
    engine::sdl::OffscreenRenderer renderer;
    if (!renderer.Open(540, 960)) {
        state.SkipWithError(renderer.Error().c_str());
        return;
    }
    renderer.Draw(*e);  // the sprites' first rasterisation is start-up, not frame work
    for (auto _ : state) {
        e->Frame(1.0 / 60);
        renderer.Draw(*e);
    }
}
BENCHMARK(BM_MainPageFrame540x960)->Unit(benchmark::kMillisecond);

// A cutscene frame in the living room with the man and the woman both walking (back and
// forth across the room, around the furniture), drawn off-screen at 540 x 960.
void BM_CutsceneFrameBothWalking540x960(benchmark::State& state) {
    auto e = RenovatedMainPage();
    e->screen = {540, 960};
    e->Frame(1.0 / 60);
    engine::GameObject* story = e->activeScene()->Find("Story", true);
    auto* driver = story->GetComponent<game::CutsceneManagerNew>();
    auto* timeline = story->GetComponent<engine::TimelinePlayer>();
    driver->StartCutscene(3);
    for (int i = 0; i < 600 && !timeline->isPlaying(); ++i) e->Frame(1.0 / 60);
    timeline->Pause();  // the cutscene holds; the two walk as this benchmark tells them
    game::CharacterBehaviorManager* walkers[] = {
        e->activeScene()->Find("House/Characters/Man", true)->GetComponent<game::CharacterBehaviorManager>(),
        e->activeScene()->Find("House/Characters/Woman", true)->GetComponent<game::CharacterBehaviorManager>()};
    const int ends[2][2] = {{5, 9}, {9, 6}};  // door and samovar; samovar and the carpet's left
    int leg[2] = {0, 0};
    auto walk = [&] {
        for (int i = 0; i < 2; ++i) {
            auto* agent = walkers[i]->GetComponent<engine::NavMeshAgent>();
            if (agent->hasPath() && !agent->isStopped()) continue;
            walkers[i]->WalkTo(ends[i][leg[i]]);
            leg[i] ^= 1;
        }
    };
    walk();
    engine::sdl::OffscreenRenderer renderer;
    if (!renderer.Open(540, 960)) {
        state.SkipWithError(renderer.Error().c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) {  // every pose of the walk rasterised once
        walk();
        e->Frame(1.0 / 60);
        renderer.Draw(*e);
    }
    for (auto _ : state) {
        walk();
        e->Frame(1.0 / 60);
        renderer.Draw(*e);
    }
}
BENCHMARK(BM_CutsceneFrameBothWalking540x960)->Unit(benchmark::kMillisecond);

}  // namespace
