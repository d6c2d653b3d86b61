#include "board/MatchView.h"

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

void MatchView::Take(const MyGrid& grid) {
    grid_ = &grid;
    width_ = std::max(0, grid.xDim);
    height_ = std::max(0, grid.yDim);
    const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    key_.resize(n);
    piece_.resize(n);
    pieceX_.resize(n);
    pieceY_.resize(n);
    for (auto& r : runs_) r.resize(n);
    if (n == 0) return;
    deleted_.Take(grid);
    const bool noneDeleted = deleted_.none();
    // One pass in the table's order: each cell's piece and key, and how far its colour goes on
    // to the left and up (those cells are taken already). Then how far right and down, from the
    // last cell backwards.
    const std::size_t h = static_cast<std::size_t>(height_);
    std::vector<int>&left = runs_[0], &right = runs_[1], &up = runs_[2], &down = runs_[3];
    auto follows = [this](std::size_t a, std::size_t b) { return key_[a] != kNoKey && key_[a] == key_[b]; };
    const MyGrid::PieceTable& table = grid.Pieces;
    const bool sameShape = table.width() == width_ && table.height() == height_;
    for (int x = 0; x < width_; ++x)
        for (int y = 0; y < height_; ++y) {
            const std::size_t i = Index(x, y);
            MyGamePiece* p = sameShape ? table.At(i) : table.Get(x, y);
            piece_[i] = p;
            key_[i] = p && p->type == MyGrid::PieceType::Normal && (noneDeleted || !deleted_(x, y)) ? p->color : kNoKey;
            pieceX_[i] = p ? p->x : 0;
            pieceY_[i] = p ? p->y : 0;
            left[i] = x > 0 && follows(i - h, i) ? 1 + left[i - h] : 0;
            up[i] = y > 0 && follows(i - 1, i) ? 1 + up[i - 1] : 0;
        }
    for (int x = width_ - 1; x >= 0; --x)
        for (int y = height_ - 1; y >= 0; --y) {
            const std::size_t i = Index(x, y);
            right[i] = x < width_ - 1 && follows(i + h, i) ? 1 + right[i + h] : 0;
            down[i] = y < height_ - 1 && follows(i + 1, i) ? 1 + down[i + 1] : 0;
        }
}

MyGamePiece* MatchView::TableAt(int x, int y) const { return grid_ ? grid_->Pieces(x, y) : nullptr; }

int MatchView::TablePieceCell(int x, int y, bool column) const {
    const MyGamePiece* p = TableAt(x, y);
    return p ? (column ? p->x : p->y) : 0;
}

}  // namespace game
