#include "board/MatchView.h"

#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

void MatchView::Shape(int width, int height) {
    // A new size (or the first take): no colour anywhere and no runs, for Take to compare with.
    if (width == width_ && height == height_ && !key_.empty()) return;
    deletedAtStale_ = true;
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
}

bool MatchView::RefreshDeleted(const MyGrid& grid) {
    if (!deleted_.Refresh(grid)) return false;
    deletedAtStale_ = true;
    return true;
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
    RefreshDeleted(grid);
    if (deletedAtStale_) {
        // The deleted cells in the view's order, for the read below.
        deletedAt_.assign(key_.size(), 0);
        for (int x = 0; x < width_; ++x)
            for (int y = 0; y < height_; ++y) deletedAt_[Index(x, y)] = deleted_(x, y) ? 1 : 0;
        deletedAtStale_ = false;
    }
    // Every cell is read and compared by value with what the view holds (a view just shaped
    // holds no colour anywhere and no runs), so no writer of the table or of a piece's fields
    // needs to tell the view. The runs depend only on the keys: they are counted again only
    // through the cells whose keys changed.
    const bool sameShape = grid.Pieces.width() == width_ && grid.Pieces.height() == height_;
    changed_.clear();
    if (sameShape && deleted_.none())
        ReadAll<true, true>(grid);
    else if (sameShape)
        ReadAll<true, false>(grid);
    else
        ReadAll<false, false>(grid);
    CountChanged();
}

template <bool SameShape, bool NoneDeleted>
void MatchView::ReadAll(const MyGrid& grid) {
    // Kept in locals: the stores below would otherwise make the compiler read them again
    // for every cell.
    long long* key = key_.data();
    MyGamePiece** piece = piece_.data();
    int *pieceX = pieceX_.data(), *pieceY = pieceY_.data();
    const engine::Ref<MyGamePiece>* slot = grid.Pieces.slots();
    const MyGrid::PieceTable& table = grid.Pieces;
    const std::uint8_t* deleted = deletedAt_.data();
    const int width = width_, height = height_;
    const std::size_t s = stride_;
    std::vector<std::size_t>& changed = changed_;
    for (int x = 0; x < width; ++x) {
        std::size_t i = static_cast<std::size_t>(x + kFrame) * s + kFrame;
        for (int y = 0; y < height; ++y, ++i) {
            MyGamePiece* p;
            if constexpr (SameShape)
                p = (slot++)->get();
            else
                p = table.Get(x, y);
            long long k = NoKey(i);
            int px = 0, py = 0;
            if (p) {
                if (p->type == MyGrid::PieceType::Normal && (NoneDeleted || !deleted[i])) k = p->color;
                px = p->x;
                py = p->y;
            }
            piece[i] = p;
            pieceX[i] = px;
            pieceY[i] = py;
            if (k != key[i]) {
                key[i] = k;
                changed.push_back(i);
            }
        }
    }
}

void MatchView::CountChanged() {
    if (changed_.empty()) return;
    // Many changes (a view just shaped, a new board): every row and column is counted whole.
    if (changed_.size() * 4 > static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
        for (int y = 0; y < height_; ++y) RowRuns(y);
        for (int x = 0; x < width_; ++x) ColumnRuns(x);
        return;
    }
    for (const std::size_t i : changed_) CountThrough(i);
}

void MatchView::CountThrough(std::size_t i) {
    // A cell's run in one direction depends only on its key, its neighbour's key and the
    // neighbour's run, so a changed key changes runs only from its cell on, away from that
    // neighbour, up to the first cell whose run comes out as before. The frame's keys follow
    // nothing, so the walk never leaves the board.
    const long long* key = key_.data();
    auto follow = [key, i](int* run, std::ptrdiff_t step) {
        for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(i);; j += step) {
            const int n = key[j] == key[j - step] ? 1 + run[j - step] : 0;
            if (n == run[j] && j != static_cast<std::ptrdiff_t>(i)) break;
            run[j] = n;
        }
    };
    const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(stride_);
    follow(runs_[0].data(), s);   // left: counted rightwards
    follow(runs_[1].data(), -s);  // right: counted leftwards
    follow(runs_[2].data(), 1);   // up: counted downwards
    follow(runs_[3].data(), -1);  // down: counted upwards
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
        RefreshDeleted(grid)) {
        Take(grid);
        return;
    }
    changed_.clear();
    for (const Cell& c : cells) {
        if (!Inside(c.x, c.y)) continue;
        const std::size_t i = Index(c.x, c.y);
        const long long before = key_[i];
        Read(grid, c.x, c.y, i);
        if (key_[i] != before) changed_.push_back(i);
    }
    // A run changes only through a cell whose key changed.
    CountChanged();
}

MyGamePiece* MatchView::TableAt(int x, int y) const { return grid_ ? grid_->Pieces(x, y) : nullptr; }

int MatchView::TablePieceCell(int x, int y, bool column) const {
    const MyGamePiece* p = TableAt(x, y);
    return p ? (column ? p->x : p->y) : 0;
}

void KeyedCells::Take(const MyGrid& grid, const DeletedCells& deleted) {
    grid_ = &grid;
    deleted_ = &deleted;
    const int width = std::max(0, grid.xDim), height = std::max(0, grid.yDim);
    if (width != width_ || height != height_ || key_.empty()) {
        // The frame is written here only: every later take writes the cells inside it.
        width_ = width;
        height_ = height;
        stride_ = static_cast<std::size_t>(height_) + 2;
        key_.assign((static_cast<std::size_t>(width_) + 2) * stride_, kNoColour);
    }
    const MyGrid::PieceTable& table = grid.Pieces;
    const bool sameShape = table.width() == width_ && table.height() == height_;
    const engine::Ref<MyGamePiece>* slot = table.slots();
    const bool none = deleted.none();
    for (int x = 0; x < width_; ++x) {
        long long* column = key_.data() + Index(x, 0);
        for (int y = 0; y < height_; ++y) {
            const MyGamePiece* p = sameShape ? (slot++)->get() : table.Get(x, y);
            column[y] = p && p->type == MyGrid::PieceType::Normal ? p->color : kNoColour;
        }
    }
    if (none) return;
    // The deleted cells hold no colour whatever stands in them.
    if (deleted.width() == width_ && deleted.height() == height_) {
        const std::uint8_t* flag = deleted.rows();
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x, ++flag)
                if (*flag) key_[Index(x, y)] = kNoColour;
    } else {
        for (int x = 0; x < width_; ++x)
            for (int y = 0; y < height_; ++y)
                if (deleted(x, y)) key_[Index(x, y)] = kNoColour;
    }
}

void KeyedCells::Read(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const MyGamePiece* p = grid_->Pieces.Get(x, y);
    key_[Index(x, y)] = p && p->type == MyGrid::PieceType::Normal && (deleted_->none() || !(*deleted_)(x, y))
                            ? p->color
                            : kNoColour;
}

MyGamePiece* KeyedCells::At(int x, int y) const { return grid_->Pieces.Get(x, y); }
int KeyedCells::PieceX(int x, int y) const { return At(x, y)->x; }
int KeyedCells::PieceY(int x, int y) const { return At(x, y)->y; }

}  // namespace game
