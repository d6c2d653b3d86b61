#pragma once

#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

// The board's live table as a cell source: the same questions, asked of the pieces.
struct LiveCells {
    explicit LiveCells(const MyGrid& g) : grid(g), width_(g.xDim), height_(g.yDim), noneDeleted_(g.DeletedPieces.empty()) {}
    const MyGrid& grid;
    int width() const { return width_; }
    int height() const { return height_; }
    bool Same(int x, int y, int colour) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_ || (!noneDeleted_ && grid.IsPieceDeleted(x, y))) return false;
        const MyGamePiece* p = grid.Pieces(x, y);
        return p && p->type == MyGrid::PieceType::Normal && p->color == colour;
    }
    MyGamePiece* At(int x, int y) const { return grid.Pieces(x, y); }
    int PieceX(int x, int y) const { return grid.Pieces(x, y)->x; }
    int PieceY(int x, int y) const { return grid.Pieces(x, y)->y; }
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        return MatchSearch::WalkRun(*this, x, y, dx, dy, colour, stopX, stopY);
    }

  private:
    // Taken when the source is made: an ask never changes the board's size or deleted cells.
    int width_, height_;
    bool noneDeleted_;
};

}  // namespace game
