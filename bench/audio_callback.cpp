// The desktop's audio callback: the level's music streamed through the SoundFont and ten
// effects over it, mixed in blocks of 512 frames at 48 kHz as the device asks for them.
// Figures: the share of one core the callback takes (core_pct: time per block over the
// block's length) and the heap allocations made inside it (allocations, which must be 0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "engine/AudioClip.h"
#include "engine/Engine.h"
#include "engine/SceneFile.h"
#include "engine/sdl/Mixer.h"
#include "engine/sdl/Synth.h"
#include "tests/support/CountedAllocations.h"

using testing_support::allocations;
using testing_support::counting;

namespace {

void BM_AudioCallbackLevelMusicAndTenEffects(benchmark::State& state) {
    using engine::sdl::Mixer;
    engine::Engine::Settings settings;
    settings.contentDir = QANDAN_SOURCE_CONTENT_DIR;
    settings.logEcho = false;
    engine::Engine e(settings);
    auto& content = engine::SceneContent::Of(e);
    auto music = content.Sound("level_music");
    std::string why;
    auto bank = Mixer::LoadMusic(Mixer::DefaultSoundFont(), 48000, why);
    if (!music || !music->music || !bank) {
        state.SkipWithError(("no level music to play: " + why).c_str());
        return;
    }
    Mixer mixer;
    mixer.InstallMusic(std::move(bank));
    mixer.PlayMusic(1, music->music, music->gain, true);
    // Ten effects of a busy cascade, each looping so all ten sound the whole time.
    const char* names[] = {"match_1",     "match_3",   "match_6", "bomb_blast",     "rocket_whoosh",
                           "glass_clink", "nut_crack", "crunch",  "special_create", "lightning_zap"};
    std::vector<std::vector<float>> pcm;
    for (const char* n : names)
        if (auto c = content.Sound(n)) pcm.push_back(engine::sdl::Synthesize(c->synthesis, {48000, 0}));
    for (std::size_t i = 0; i < pcm.size(); ++i)
        mixer.PlayEffect(100 + i, pcm[i].data(), pcm[i].size(), 0.8f, true, true);
    constexpr int kFrames = 512;
    std::vector<float> out(kFrames * 2);
    // Past the first bars, where the piece is fully under way.
    for (int i = 0; i < 48000 * 4 / kFrames; ++i) mixer.Render(out.data(), kFrames);
    allocations = 0;
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        counting = true;
        mixer.Render(out.data(), kFrames);
        counting = false;
        benchmark::DoNotOptimize(out.data());
    }
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double blockSeconds = static_cast<double>(kFrames) / 48000.0;
    state.counters["core_pct"] = 100.0 * spent / (blockSeconds * static_cast<double>(state.iterations()));
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["effects"] = mixer.EffectsSounding();
}
BENCHMARK(BM_AudioCallbackLevelMusicAndTenEffects)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
