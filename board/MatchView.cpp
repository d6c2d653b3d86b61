#include "board/MatchView.h"

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

void MatchView::Shape(int width, int height) {
    if (width == width_ && height == height_ && !key_.empty()) return;
    width_ = width;
    height_ = height;
    stride_ = static_cast<std::size_t>(height_) + 2 * kFrame;
    const std::size_t n = (static_cast<std::size_t>(width_) + 2 * kFrame) * stride_;
    key_.resize(n);
    piece_.assign(n, nullptr);
    pieceX_.assign(n, 0);
    pieceY_.assign(n, 0);
    for (auto& r : runs_) r.assign(n, 0);
    // The frame: keys of no colour, never read again until the size changes.
    for (std::size_t i = 0; i < n; ++i) key_[i] = NoKey(i);
    rowsToCount_.assign(static_cast<std::size_t>(height_), 0);
    columnsToCount_.assign(static_cast<std::size_t>(width_), 0);
}

void MatchView::Read(const MyGrid& grid, int x, int y, std::size_t i) {
    MyGamePiece* p = grid.Pieces.Get(x, y);
    piece_[i] = p;
    key_[i] = p && p->type == MyGrid::PieceType::Normal && (deleted_.none() || !deleted_(x, y)) ? p->color : NoKey(i);
    pieceX_[i] = p ? p->x : 0;
    pieceY_[i] = p ? p->y : 0;
}

void MatchView::Take(const MyGrid& grid) {
    grid_ = &grid;
    Shape(std::max(0, grid.xDim), std::max(0, grid.yDim));
    if (width_ == 0 || height_ == 0) return;
    deleted_.Refresh(grid);
    const bool noneDeleted = deleted_.none();
    // One pass in the table's order: each cell's piece and key, and how far its colour goes on
    // to the left and up (those cells are taken already; the frame ends every run). Then how
    // far right and down, from the last cell backwards.
    const std::size_t s = stride_;
    int *left = runs_[0].data(), *right = runs_[1].data(), *up = runs_[2].data(), *down = runs_[3].data();
    long long* key = key_.data();
    const MyGrid::PieceTable& table = grid.Pieces;
    const bool sameShape = table.width() == width_ && table.height() == height_;
    std::size_t slot = 0;
    for (int x = 0; x < width_; ++x) {
        std::size_t i = Index(x, 0);
        for (int y = 0; y < height_; ++y, ++i, ++slot) {
            MyGamePiece* p = sameShape ? table.At(slot) : table.Get(x, y);
            piece_[i] = p;
            long long k = NoKey(i);
            int px = 0, py = 0;
            if (p) {
                if (p->type == MyGrid::PieceType::Normal && (noneDeleted || !deleted_(x, y))) k = p->color;
                px = p->x;
                py = p->y;
            }
            key[i] = k;
            pieceX_[i] = px;
            pieceY_[i] = py;
            left[i] = k == key[i - s] ? 1 + left[i - s] : 0;
            up[i] = k == key[i - 1] ? 1 + up[i - 1] : 0;
        }
    }
    for (int x = width_ - 1; x >= 0; --x) {
        std::size_t i = Index(x, height_ - 1);
        for (int y = height_ - 1; y >= 0; --y, --i) {
            const long long k = key[i];
            right[i] = k == key[i + s] ? 1 + right[i + s] : 0;
            down[i] = k == key[i + 1] ? 1 + down[i + 1] : 0;
        }
    }
}

void MatchView::RowRuns(int y) {
    const std::size_t s = stride_;
    int *left = runs_[0].data(), *right = runs_[1].data();
    const long long* key = key_.data();
    std::size_t i = Index(0, y);
    for (int x = 0; x < width_; ++x, i += s) left[i] = key[i] == key[i - s] ? 1 + left[i - s] : 0;
    i = Index(width_ - 1, y);
    for (int x = width_ - 1; x >= 0; --x, i -= s) right[i] = key[i] == key[i + s] ? 1 + right[i + s] : 0;
}

void MatchView::ColumnRuns(int x) {
    int *up = runs_[2].data(), *down = runs_[3].data();
    const long long* key = key_.data();
    std::size_t i = Index(x, 0);
    for (int y = 0; y < height_; ++y, ++i) up[i] = key[i] == key[i - 1] ? 1 + up[i - 1] : 0;
    i = Index(x, height_ - 1);
    for (int y = height_ - 1; y >= 0; --y, --i) down[i] = key[i] == key[i + 1] ? 1 + down[i + 1] : 0;
}

void MatchView::Retake(const MyGrid& grid, const std::vector<Cell>& cells) {
    if (&grid != grid_ || std::max(0, grid.xDim) != width_ || std::max(0, grid.yDim) != height_ ||
        deleted_.Refresh(grid)) {
        Take(grid);
        return;
    }
    bool any = false;
    for (const Cell& c : cells) {
        if (!Inside(c.x, c.y)) continue;
        Read(grid, c.x, c.y, Index(c.x, c.y));
        rowsToCount_[static_cast<std::size_t>(c.y)] = 1;
        columnsToCount_[static_cast<std::size_t>(c.x)] = 1;
        any = true;
    }
    if (!any) return;
    // A run changes only along the row or column of a cell that changed.
    for (int y = 0; y < height_; ++y)
        if (rowsToCount_[static_cast<std::size_t>(y)]) {
            rowsToCount_[static_cast<std::size_t>(y)] = 0;
            RowRuns(y);
        }
    for (int x = 0; x < width_; ++x)
        if (columnsToCount_[static_cast<std::size_t>(x)]) {
            columnsToCount_[static_cast<std::size_t>(x)] = 0;
            ColumnRuns(x);
        }
}

MyGamePiece* MatchView::TableAt(int x, int y) const { return grid_ ? grid_->Pieces(x, y) : nullptr; }

int MatchView::TablePieceCell(int x, int y, bool column) const {
    const MyGamePiece* p = TableAt(x, y);
    return p ? (column ? p->x : p->y) : 0;
}

}  // namespace game
