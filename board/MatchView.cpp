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
    // How far each cell's colour goes on: from the far end of each line backwards.
    auto follows = [this](std::size_t a, std::size_t b) { return key_[a] != kNoKey && key_[a] == key_[b]; };
    for (int y = 0; y < height_; ++y) {
        runs_[0][Index(0, y)] = 0;
        for (int x = 1; x < width_; ++x)
            runs_[0][Index(x, y)] = follows(Index(x - 1, y), Index(x, y)) ? 1 + runs_[0][Index(x - 1, y)] : 0;
        runs_[1][Index(width_ - 1, y)] = 0;
        for (int x = width_ - 2; x >= 0; --x)
            runs_[1][Index(x, y)] = follows(Index(x + 1, y), Index(x, y)) ? 1 + runs_[1][Index(x + 1, y)] : 0;
    }
    for (int x = 0; x < width_; ++x) {
        runs_[2][Index(x, 0)] = 0;
        for (int y = 1; y < height_; ++y)
            runs_[2][Index(x, y)] = follows(Index(x, y - 1), Index(x, y)) ? 1 + runs_[2][Index(x, y - 1)] : 0;
        runs_[3][Index(x, height_ - 1)] = 0;
        for (int y = height_ - 2; y >= 0; --y)
            runs_[3][Index(x, y)] = follows(Index(x, y + 1), Index(x, y)) ? 1 + runs_[3][Index(x, y + 1)] : 0;
    }
}

MyGamePiece* MatchView::TableAt(int x, int y) const { return grid_ ? grid_->Pieces(x, y) : nullptr; }

int MatchView::TablePieceCell(int x, int y, bool column) const {
    const MyGamePiece* p = TableAt(x, y);
    return p ? (column ? p->x : p->y) : 0;
}

}  // namespace game
