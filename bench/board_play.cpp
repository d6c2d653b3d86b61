#include <benchmark/benchmark.h>

#include "bench/BenchBoard.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/Match3Scene.h"
#include "board/LevelManager.h"
#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"

namespace {

using PT = game::MyGrid::PieceType;
using Clock = std::chrono::steady_clock;

// A full 9 x 9 board of five colours, input open.
struct Board : BenchBoard {
    explicit Board(int moves = 30)
        : BenchBoard("1," + std::to_string(moves) + ",False,0,999,0,0,9,9,0,0,0,0,5,0,1,2,3,4") {}

    // The first swap of two normal neighbours that makes a match, or false.
    bool FindMove(game::MyGamePiece*& a, game::MyGamePiece*& b) const {
        game::MyGrid& g = *grid;
        for (int y = 0; y < g.yDim; ++y)
            for (int x = 0; x < g.xDim; ++x)
                for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                    game::MyGamePiece* p = g.Pieces(x, y);
                    game::MyGamePiece* q = g.Pieces(x + dx, y + dy);
                    if (!p || !q || p->Type() != PT::Normal || q->Type() != PT::Normal) continue;
                    if (!g.GetMatch(p, q->X(), q->Y()).empty() || !g.GetMatch(q, p->X(), p->Y()).empty()) {
                        a = p;
                        b = q;
                        return true;
                    }
                }
        return false;
    }
};

// GetMatch for every cell of the board, as one match pass asks it.
void BM_GetMatchWholeBoard(benchmark::State& state) {
    Board board;
    game::MyGrid& g = *board.grid;
    for (auto _ : state)
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                auto m = g.GetMatch(g.Pieces(x, y), x, y);
                benchmark::DoNotOptimize(m);
            }
}
BENCHMARK(BM_GetMatchWholeBoard)->Unit(benchmark::kMicrosecond);

// The same asks as a match pass makes them: a compact copy of the board taken once, then
// every cell asked of it.
void BM_GetMatchWholeBoardCompact(benchmark::State& state) {
    Board board;
    game::MyGrid& g = *board.grid;
    game::MatchView view;
    std::vector<game::MyGamePiece*> match;
    for (auto _ : state) {
        view.Take(g);
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                game::MyGamePiece* p = view.At(x, y);
                benchmark::DoNotOptimize(
                    game::MatchSearch::Match(view, p->color, p->x, p->y, x, y, match));
            }
    }
}
BENCHMARK(BM_GetMatchWholeBoardCompact)->Unit(benchmark::kMicrosecond);

// A match pass over a board without matches: what ends every fill.
void BM_ClearAllValidMatches(benchmark::State& state) {
    Board board;
    game::MyGrid& g = *board.grid;
    while (g.ClearAllValidMatches(false)) board.e->RunFor(3.0, 1.0 / 60);  // settle first
    for (auto _ : state) benchmark::DoNotOptimize(g.ClearAllValidMatches(false));
}
BENCHMARK(BM_ClearAllValidMatches)->Unit(benchmark::kMicrosecond);

// The heaviest fill step: three middle rows emptied, so every piece above falls or jumps and
// the top row gets new pieces. Emptying the rows and finishing the moves are not timed.
void BM_FillStep(benchmark::State& state) {
    Board board;
    game::MyGrid& g = *board.grid;
    for (auto _ : state) {
        state.PauseTiming();
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 3; y <= 5; ++y) {
                game::MyGamePiece* p = g.Pieces(x, y);
                p->grid.reset();
                board.e->Destroy(p->gameObject());
                g.Pieces.Set(x, y, nullptr);
                g.SpawnNewPiece(x, y, PT::Empty);
            }
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.FillStep());
        state.PauseTiming();
        while (g.FillStep()) {
        }
        board.e->RunFor(0.3, 1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FillStep)->Unit(benchmark::kMicrosecond);

// One whole move headless: the swap, the match, the fill and its cascade, fast-forwarded to
// the frame where input opens again. frame_us_p999 is the 99.9th percentile of the cascade's
// frames (the heaviest kind of frame, without the odd scheduler hiccup that the slowest single
// frame, worst_frame_us, also catches).
void BM_MoveWithCascade(benchmark::State& state) {
    auto board = std::make_unique<Board>(1000000);
    double worst = 0, frames = 0, moves = 0;
    std::vector<double> times;
    for (auto _ : state) {
        game::MyGamePiece *a = nullptr, *b = nullptr;
        if (!board->FindMove(a, b)) {
            state.PauseTiming();
            board = std::make_unique<Board>(1000000);
            board->FindMove(a, b);
            state.ResumeTiming();
        }
        game::MyGrid& g = *board->grid;
        g.pressedPiece = a;
        g.enteredPiece = b;
        g.SwapPieces(a, b);
        while (!g.GamePlayEnable) {
            const auto t0 = Clock::now();
            board->e->FastForward(1.0);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            worst = std::max(worst, us);
            times.push_back(us);
            ++frames;
        }
        ++moves;
    }
    std::sort(times.begin(), times.end());
    state.counters["frame_us_p999"] = times.empty() ? 0.0 : times[times.size() * 999 / 1000];
    state.counters["worst_frame_us"] = worst;
    state.counters["frames_per_move"] = frames / std::max(1.0, moves);
}
BENCHMARK(BM_MoveWithCascade)->Unit(benchmark::kMicrosecond);

// A new piece in every cell of the board (each cell's piece destroyed first, uncounted), as the
// fill and the clears make them: a placeholder (Empty) or a normal piece, mostly made over
// from pieces destroyed before. The frame that ends the destroyed ones is not timed.
void BM_SpawnPiece(benchmark::State& state) {
    const auto kind = static_cast<PT>(state.range(0));
    Board board;
    game::MyGrid& g = *board.grid;
    std::int64_t made = 0;
    for (auto _ : state) {
        for (int x = 0; x < g.xDim; ++x)
            for (int y = 0; y < g.yDim; ++y) {
                if (game::MyGamePiece* p = g.Pieces(x, y)) {
                    p->grid.reset();
                    board.e->Destroy(p->gameObject());
                }
                benchmark::DoNotOptimize(g.SpawnNewPiece(x, y, kind));
                ++made;
            }
        state.PauseTiming();
        board.e->Frame(1.0 / 60);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(made);
}
BENCHMARK(BM_SpawnPiece)->Arg(static_cast<int>(PT::Empty))->Arg(static_cast<int>(PT::Normal))->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// One frame of a level's scene with nothing happening: input open, no hint yet, the
// interface idle. What every frame costs before any game event.
void BM_IdleLevelFrame(benchmark::State& state) {
    Board board;
    board.e->RunFor(1.0, 1.0 / 60);
    for (auto _ : state) board.e->Frame(1.0 / 120);
}
BENCHMARK(BM_IdleLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
