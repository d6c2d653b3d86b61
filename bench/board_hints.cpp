#include <benchmark/benchmark.h>

#include "bench/BenchBoard.h"

#include <memory>
#include <string>

#include "app/Match3Scene.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"

namespace {

using PT = game::MyGrid::PieceType;

// A full 9 x 9 board of the given colour tail, input open.
struct Board : BenchBoard {
    explicit Board(const std::string& colours) : BenchBoard("1,30,False,0,999,0,0,9,9,0,0,0,0," + colours) {}
};

// Three colours: the first fill leaves many moves.
void BM_FindBestMatchManyCandidates(benchmark::State& state) {
    Board b("3,0,1,2");
    game::MyGrid& g = *b.grid;
    for (auto _ : state) benchmark::DoNotOptimize(g.FindBestMatch());
    state.counters["candidates"] = static_cast<double>(g.Matches.size());
    if (g.Matches.size() < 20) state.SkipWithError("the board has too few moves for this benchmark");
}
BENCHMARK(BM_FindBestMatchManyCandidates)->Unit(benchmark::kMicrosecond);

// No move of two normal pieces anywhere; one special piece in a corner makes the search end
// in its fallback, so it can be repeated without a reshuffle.
void BM_FindBestMatchDeadBoard(benchmark::State& state) {
    Board b("5,0,1,2,3,4");
    game::MyGrid& g = *b.grid;
    for (int x = 0; x < g.xDim; ++x)
        for (int y = 0; y < g.yDim; ++y)
            if (game::MyGamePiece* p = g.Pieces(x, y)) p->SetColor2((x + 3 * y) % 5);
    if (game::MyGamePiece* corner = g.Pieces(8, 8)) {
        corner->grid.reset();  // set-up, not play
        b.e->Destroy(corner->gameObject());
        g.Pieces.Set(8, 8, nullptr);
        g.SpawnNewPiece(8, 8, PT::Bomb);
    }
    for (auto _ : state) benchmark::DoNotOptimize(g.FindBestMatch());
    if (!g.Matches.empty()) state.SkipWithError("the board is not dead");
}
BENCHMARK(BM_FindBestMatchDeadBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
