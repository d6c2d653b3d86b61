#pragma once

#include <type_traits>

#include "board/DeletedCells.h"
#include "board/MatchView.h"
#include "board/MyGamePiece.h"
#include "board/MyGrid.h"

namespace game {

// The board's live table as a cell source: the same questions, asked of the pieces. The
// deleted cells are asked of the board's list (Flags = DeletedList), or of flags the caller's
// sweep has taken (Flags = DeletedCells); the plain source keeps nothing it does not ask.
struct DeletedList {};
template <class Flags>
struct TableCells {
    explicit TableCells(const MyGrid& g)
        requires std::is_same_v<Flags, DeletedList>
        : grid(g), width_(g.xDim), height_(g.yDim), noneDeleted_(g.DeletedPieces.empty()) {}
    TableCells(const MyGrid& g, const Flags& deleted)
        requires(!std::is_same_v<Flags, DeletedList>)
        : grid(g), width_(g.xDim), height_(g.yDim), noneDeleted_(deleted.none()), deleted_(&deleted) {}
    const MyGrid& grid;
    int width() const { return width_; }
    int height() const { return height_; }

    // Inside the board's size and not deleted.
    bool Present(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && (noneDeleted_ || !Deleted(x, y));
    }
    bool Same(int x, int y, int colour) const {
        if (!Present(x, y)) return false;
        const MyGamePiece* p = grid.Pieces(x, y);
        return p && p->type == MyGrid::PieceType::Normal && p->color == colour;
    }
    MyGamePiece* At(int x, int y) const { return grid.Pieces(x, y); }
    int PieceX(int x, int y) const { return At(x, y)->x; }
    int PieceY(int x, int y) const { return At(x, y)->y; }
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        return MatchSearch::WalkRun(*this, x, y, dx, dy, colour, stopX, stopY);
    }

    bool Deleted(int x, int y) const {
        if constexpr (std::is_same_v<Flags, DeletedList>)
            return grid.IsPieceDeleted(x, y);
        else
            return (*deleted_)(x, y);
    }

  private:
    // Taken when the source is made: an ask never changes the board's size or deleted cells.
    int width_, height_;
    bool noneDeleted_;
    [[no_unique_address]] std::conditional_t<std::is_same_v<Flags, DeletedList>, DeletedList, const Flags*> deleted_{};
};

using LiveCells = TableCells<DeletedList>;

// The live table as it reads with the slots of two of its cells exchanged, without touching it.
template <class Live>
struct ExchangedCells {
    ExchangedCells(const Live& cells, int ax, int ay, int bx, int by)
        : live(cells), ax_(ax), ay_(ay), bx_(bx), by_(by) {}
    const Live& live;
    bool Same(int x, int y, int colour) const {
        if ((x != ax_ || y != ay_) && (x != bx_ || y != by_)) return live.Same(x, y, colour);
        if (!live.Present(x, y)) return false;
        const MyGamePiece* p = At(x, y);
        return p && p->type == MyGrid::PieceType::Normal && p->color == colour;
    }
    MyGamePiece* At(int x, int y) const {
        if (x == ax_ && y == ay_) return live.At(bx_, by_);
        if (x == bx_ && y == by_) return live.At(ax_, ay_);
        return live.At(x, y);
    }
    int PieceX(int x, int y) const { return At(x, y)->x; }
    int PieceY(int x, int y) const { return At(x, y)->y; }
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        return MatchSearch::WalkRun(*this, x, y, dx, dy, colour, stopX, stopY);
    }

  private:
    int ax_, ay_, bx_, by_;
};

}  // namespace game
