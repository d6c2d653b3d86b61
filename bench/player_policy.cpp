#include <benchmark/benchmark.h>

#include "bench/BenchBoard.h"

#include "board/LevelManager.h"
#include "board/MyGamePiece.h"
#include "tools/autoplay/Autoplay.h"

namespace {

using PT = game::MyGrid::PieceType;

// The autoplay's player policy scoring every legal move of a full 9 x 9 board of three colours
// (many matches), with a row piece, a bomb and a lightning piece on it and a colour goal open.
void BM_PlayerPolicyScoresEveryMove(benchmark::State& state) {
    BenchBoard b("1,30,False,0,999,0,0,9,9,0,0,0,0,3,0,1,2");
    game::MyGrid& g = *b.grid;
    const std::pair<int, int> cells[] = {{2, 2}, {6, 4}, {4, 7}};
    const PT kinds[] = {PT::Clear_Row, PT::Bomb, PT::Lighting};
    for (int i = 0; i < 3; ++i) {
        auto [x, y] = cells[i];
        if (game::MyGamePiece* p = g.Pieces(x, y)) {
            p->grid.reset();  // set-up, not play
            b.e->Destroy(p->gameObject());
        }
        g.Pieces.Set(x, y, nullptr);
        g.SpawnNewPiece(x, y, kinds[i]);
    }
    const game::LevelManager* level = g.levelManager();
    std::size_t moves = 0;
    for (auto _ : state) {
        auto scored = autoplay::ScoreMoves(g, level);
        moves = scored.size();
        benchmark::DoNotOptimize(scored.data());
    }
    state.counters["moves"] = static_cast<double>(moves);
    if (moves < 20) state.SkipWithError("the board has too few moves for this benchmark");
}
BENCHMARK(BM_PlayerPolicyScoresEveryMove)->Unit(benchmark::kMicrosecond);

}  // namespace
