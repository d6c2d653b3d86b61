#pragma once

#include "board/DeletedCells.h"
#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

// The board's live table as a cell source: the same questions, asked of the pieces.
struct LiveCells {
    explicit LiveCells(const MyGrid& g) : grid(g), width_(g.xDim), height_(g.yDim), noneDeleted_(g.DeletedPieces.empty()) {}
    // With the deleted cells already taken by the caller's sweep.
    LiveCells(const MyGrid& g, const DeletedCells& deleted)
        : grid(g), width_(g.xDim), height_(g.yDim), noneDeleted_(deleted.none()), deleted_(&deleted) {}
    const MyGrid& grid;
    int width() const { return width_; }
    int height() const { return height_; }

    // The table as it reads with the slots of two cells of it exchanged, without touching it.
    LiveCells Exchanged(int ax, int ay, int bx, int by) const {
        LiveCells c = *this;
        c.exchanged_ = true;
        c.ax_ = ax;
        c.ay_ = ay;
        c.bx_ = bx;
        c.by_ = by;
        return c;
    }

    bool Same(int x, int y, int colour) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || (!noneDeleted_ && Deleted(x, y))) return false;
        const MyGamePiece* p = At(x, y);
        return p && p->type == MyGrid::PieceType::Normal && p->color == colour;
    }
    MyGamePiece* At(int x, int y) const {
        if (exchanged_) {
            if (x == ax_ && y == ay_) return grid.Pieces(bx_, by_);
            if (x == bx_ && y == by_) return grid.Pieces(ax_, ay_);
        }
        return grid.Pieces(x, y);
    }
    int PieceX(int x, int y) const { return At(x, y)->x; }
    int PieceY(int x, int y) const { return At(x, y)->y; }
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        return MatchSearch::WalkRun(*this, x, y, dx, dy, colour, stopX, stopY);
    }

    bool Deleted(int x, int y) const { return deleted_ ? (*deleted_)(x, y) : grid.IsPieceDeleted(x, y); }

  private:
    // Taken when the source is made: an ask never changes the board's size or deleted cells.
    int width_, height_;
    bool noneDeleted_;
    const DeletedCells* deleted_ = nullptr;
    bool exchanged_ = false;
    int ax_ = 0, ay_ = 0, bx_ = 0, by_ = 0;
};

}  // namespace game
