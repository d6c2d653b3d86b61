#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ScriptedPlay.h"
#include "engine/Engine.h"
#include "engine/sdl/OffscreenRenderer.h"

namespace {

// A shipped level in play, as a player leaves it between moves: level 21 on seed 4 with two
// swaps played and the board at rest (pieces, the HUD, the booster bar, the hint when it
// comes). Null with the reason in `why` when the game cannot start or the swaps cannot be
// played.
std::unique_ptr<app::Game> LevelInPlay(std::string& why) {
    std::ostringstream out, err;
    app::ParseResult parsed =
        app::ParseArgs({"--headless", "--level", "21", "--seed", "4", "--moves", "1,1,2,1;3,3,3,4"}, out, err);
    if (!parsed.options) {
        why = err.str();
        return nullptr;
    }
    int code = 0;
    auto game = app::Game::Start(*parsed.options, {}, 1080, 1920, err, code);
    if (!game) {
        why = err.str();
        return nullptr;
    }
    app::ScriptedPlay play(*parsed.options->moves, /*settle*/ true);
    engine::Engine& e = game->engine();
    while (!play.done()) {
        play.BeforeFrame(e);
        if (!play.done()) e.Frame(app::kHeadlessFrame);
    }
    if (play.stop() != app::ScriptedPlay::Stop::Finished) {
        why = "the swaps were not played: " + play.message();
        return nullptr;
    }
    return game;
}

// One frame of a level in play at 1080 x 1920, drawn off-screen with the software renderer:
// the frame's logic and its drawing. Every sprite is rasterised before the timing starts (a
// few seconds of frames, so the pulsing hint has been drawn at each of its sizes).
void BM_LevelFrame1080x1920(benchmark::State& state) {
    std::string why;
    auto game = LevelInPlay(why);
    if (!game) {
        state.SkipWithError(why.c_str());
        return;
    }
    engine::Engine& e = game->engine();
    engine::sdl::OffscreenRenderer renderer;
    if (!renderer.Open(1080, 1920)) {
        state.SkipWithError(renderer.Error().c_str());
        return;
    }
    for (int i = 0; i < 600; ++i) {
        e.Frame(1.0 / 60);
        renderer.Draw(e);
    }
    for (auto _ : state) {
        e.Frame(1.0 / 60);
        renderer.Draw(e);
    }
}
BENCHMARK(BM_LevelFrame1080x1920)->Unit(benchmark::kMillisecond);

}  // namespace
