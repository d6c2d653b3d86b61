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
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = Index(x, y);
            MyGamePiece* p = grid.Pieces(x, y);
            piece_[i] = p;
            key_[i] = p && p->type == MyGrid::PieceType::Normal ? p->color : kNoKey;
            pieceX_[i] = p ? p->x : 0;
            pieceY_[i] = p ? p->y : 0;
        }
    // A deleted cell is one whose coordinates equal an entry of the list (as IsPieceDeleted
    // compares them): one pass over the list instead of one per cell.
    for (const glm::vec2& d : grid.DeletedPieces) {
        if (!(d.x >= 0 && d.y >= 0 && d.x < static_cast<float>(width_) && d.y < static_cast<float>(height_))) continue;
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        if (static_cast<float>(x) != d.x || static_cast<float>(y) != d.y) continue;
        key_[Index(x, y)] = kNoKey;
    }
    // How far each cell's colour goes on: left and up from the first cell forwards, right and
    // down from the last backwards.
    auto follows = [this](std::size_t a, std::size_t b) { return key_[a] != kNoKey && key_[a] == key_[b]; };
    const std::size_t w = static_cast<std::size_t>(width_);
    std::vector<int>&left = runs_[0], &right = runs_[1], &up = runs_[2], &down = runs_[3];
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = Index(x, y);
            left[i] = x > 0 && follows(i - 1, i) ? 1 + left[i - 1] : 0;
            up[i] = y > 0 && follows(i - w, i) ? 1 + up[i - w] : 0;
        }
    for (int y = height_ - 1; y >= 0; --y)
        for (int x = width_ - 1; x >= 0; --x) {
            const std::size_t i = Index(x, y);
            right[i] = x < width_ - 1 && follows(i + 1, i) ? 1 + right[i + 1] : 0;
            down[i] = y < height_ - 1 && follows(i + w, i) ? 1 + down[i + w] : 0;
        }
}

MyGamePiece* MatchView::TableAt(int x, int y) const { return grid_ ? grid_->Pieces(x, y) : nullptr; }

int MatchView::TablePieceCell(int x, int y, bool column) const {
    const MyGamePiece* p = TableAt(x, y);
    return p ? (column ? p->x : p->y) : 0;
}

}  // namespace game
