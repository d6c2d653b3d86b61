#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/DeletedCells.h"

namespace game {

class MyGamePiece;
class MyGrid;

// A compact copy of what the match and hint searches read of the board: for every cell the
// piece in its slot, whether it can be matched (present cell, normal piece) and with which
// colour, and the cell the piece itself believes it stands in. A search that asks many cells
// of an unchanged board reads these few bytes instead of following a reference to every
// piece; it is taken again whenever the board may have changed, so it never answers for a
// board that is not there any more.
//
// The searches themselves are written once (MatchSearch below) over a cell source: the view,
// or the live table, so both give the same pieces in the same order.
class MatchView {
  public:
    // A cell of the board.
    struct Cell {
        int x = 0, y = 0;
    };

    // Copies the board as it is now: every cell is read again, and the runs are counted again
    // only through the cells whose keys changed since the view was last taken (all of them the
    // first time, or when the board's size changed).
    void Take(const MyGrid& grid);
    // Copies again only the given cells of the board the view was taken of, and what they
    // change of the runs: the same view as a new Take, provided
    // nothing else of the board changed since the view was last taken (no other slot, and no
    // piece's kind, colour or cell). A board of another size or other deleted cells is taken
    // whole.
    void Retake(const MyGrid& grid, const std::vector<Cell>& cells);

    int width() const { return width_; }
    int height() const { return height_; }
    // A present cell holding a normal piece.
    bool Normal(int x, int y) const { return Inside(x, y) && key_[Index(x, y)] >= kMinColour; }
    bool Same(int x, int y, int colour) const { return Inside(x, y) && key_[Index(x, y)] == colour; }
    // The colour of a normal cell (see Normal).
    int Colour(int x, int y) const { return static_cast<int>(key_[Index(x, y)]); }
    // Outside the board's size the table itself answers (it may be larger while a new level
    // is read in and not built yet).
    MyGamePiece* At(int x, int y) const { return Inside(x, y) ? piece_[Index(x, y)] : TableAt(x, y); }
    // The cell the piece in (x, y) believes it stands in; asked only of cells holding a piece.
    int PieceX(int x, int y) const { return Inside(x, y) ? pieceX_[Index(x, y)] : TablePieceCell(x, y, true); }
    int PieceY(int x, int y) const { return Inside(x, y) ? pieceY_[Index(x, y)] : TablePieceCell(x, y, false); }
    // The run from (x, y) in steps of (dx, dy) over matchable cells of `colour`, stopping at
    // column stopX (horizontal) or row stopY (vertical): its length, without walking it. The
    // view knows for every cell how far the same colour goes on in each direction.
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        const int fx = x + dx, fy = y + dy;
        if (!Same(fx, fy, colour)) return 0;
        int n = 1 + runs_[Direction(dx, dy)][Index(fx, fy)];
        // The stop line, when it lies ahead, ends the run before it.
        const long long toStop = dx != 0 ? (static_cast<long long>(stopX) - x) * dx
                                         : (static_cast<long long>(stopY) - y) * dy;
        if (toStop > 0 && n > toStop - 1) n = static_cast<int>(toStop - 1);
        return n;
    }

    // For a matchable cell: how many cells after it, towards (dx, dy), are matchable of its
    // colour, one after the other.
    int RunAfter(int x, int y, int dx, int dy) const { return runs_[Direction(dx, dy)][Index(x, y)]; }
    // For a matchable cell whose piece stands in it: whether that piece, asked in its own
    // cell, makes a match (MatchSearch::Match would find one), read off the runs by index.
    bool MatchesInPlace(int x, int y) const { return MatchesInPlace(Index(x, y)); }
    bool MatchesInPlace(std::size_t i) const {
        std::size_t rowRefusedTo = 0;
        return MatchesInPlaceAlong(i, rowRefusedTo);
    }

    // Every cell a match pass asks, row by row (y outer), as visit(x, y, px, py, colour): each
    // matchable cell whose piece believes it stands in (px, py) elsewhere, or stands in it and
    // MatchesInPlace. The scan covers the cells of the view inside columns x rows, both read
    // again after each visit; a visit may take the view again (Retake), and the scan goes on
    // over the view as it is then.
    template <class Visit>
    void ForEachCellToAsk(const int& columns, const int& rows, Visit&& visit) const {
        for (int y = 0; y < rows; ++y) {
            for (int x = 0;;) {
                // Read again after each visit.
                if (y >= height_) break;
                const int end = std::min(columns, width_);
                const long long* key = key_.data();
                const int *pieceX = pieceX_.data(), *pieceY = pieceY_.data();
                const std::size_t s = stride_;
                std::size_t i = Index(x, y);
                // Cells of one row run share its row test: once refused, the rest of the run
                // asks only its column (nothing between two visits changes the view).
                std::size_t rowRefusedTo = 0;
                while (x < end &&
                       (key[i] < kMinColour || (pieceX[i] == x && pieceY[i] == y && !MatchesInPlaceAlong(i, rowRefusedTo))))
                    ++x, i += s;
                if (x >= end) break;
                visit(x, y, pieceX[i], pieceY[i], static_cast<int>(key[i]));
                ++x;
            }
        }
    }

    // False when a piece of `colour` moved one cell in (dx, dy) into the cell (newX, newY),
    // which holds a piece, can make no match there (see MatchSearch::HelpMatch): nothing of
    // its colour lies ahead, and the cross through the cell has fewer than two of it. Most
    // moves of a hint search end here, so it is asked before the search proper.
    bool MayMatchAfterMove(int newX, int newY, int dx, int dy, int colour) const {
        if (Same(newX + dx, newY + dy, colour)) return true;
        // The cross starts from the piece's own idea of its cell (its row for a move along a
        // row, its cell for one along a column).
        const int sx = PieceX(newX, newY), sy = dx != 0 ? newY : PieceY(newX, newY);
        const int cdx = dx != 0 ? 0 : 1, cdy = dx != 0 ? 1 : 0;
        return From(sx, sy, -cdx, -cdy, colour) + From(sx, sy, cdx, cdy, colour) >= 2;
    }

    // Every move of a hint search that may match: a normal piece moved one cell onto a normal
    // neighbour, as visit(x, y, direction, colour) with the directions 1 right, 2 left, 3 down,
    // 4 up; cells column by column, x outer. Where the pieces of the line ahead of the move
    // stand where they believe (nearly always), the move is visited exactly when it matches
    // (MatchSearch::HelpMatch finds a match), counted off the runs; any other is visited when
    // MayMatchAfterMove holds, for the search proper to decide.
    // A visit must leave the view as it is (the scan reads its arrays through pointers taken
    // before it starts).
    template <class Visit>
    void ForEachMoveThatMayMatch(Visit&& visit) const {
        const Arrays a{key_.data(),
                       {runs_[0].data(), runs_[1].data(), runs_[2].data(), runs_[3].data()},
                       pieceX_.data(),
                       pieceY_.data(),
                       static_cast<std::ptrdiff_t>(stride_)};
        for (int x = 0; x < width_; ++x) {
            std::ptrdiff_t i = static_cast<std::ptrdiff_t>(Index(x, 0));
            for (int y = 0; y < height_; ++y, ++i) {
                if (a.key[i] < kMinColour) continue;
                const long long colour = a.key[i];
                VisitMove<0>(a, i, x, y, colour, visit);
                VisitMove<1>(a, i, x, y, colour, visit);
                VisitMove<2>(a, i, x, y, colour, visit);
                VisitMove<3>(a, i, x, y, colour, visit);
            }
        }
    }

  private:
    // The view's arrays, held in locals over a scan.
    struct Arrays {
        const long long* key;
        const int* runs[4];
        const int *pieceX, *pieceY;
        std::ptrdiff_t stride;
    };
    // One move of ForEachMoveThatMayMatch: the piece of `colour` at index i, (x, y), moved in
    // direction D (0 right, 1 left, 2 down, 3 up).
    template <int D, class Visit>
    [[gnu::always_inline]] void VisitMove(const Arrays& a, std::ptrdiff_t i, int x, int y, long long colour,
                                          Visit& visit) const {
        constexpr int dx = D == 0 ? 1 : D == 1 ? -1 : 0, dy = D == 2 ? 1 : D == 3 ? -1 : 0;
        constexpr bool alongRow = dx != 0;
        const long long* key = a.key;
        const std::ptrdiff_t s = a.stride;
        const std::ptrdiff_t step = alongRow ? dx * s : dy;
        // The neighbour moved into, and the line ahead of it (the frame is two cells wide, so
        // both are read without a look at the edges).
        const std::ptrdiff_t n = i + step;
        if (key[n] < kMinColour) return;
        // Two or more of the colour ahead make a line of three whatever crosses it; with one or
        // none, the crosses through the line's cells decide (two of the colour are needed).
        const int ahead = key[n + step] != colour ? 0 : 1 + a.runs[D == 0 ? 1 : D == 1 ? 0 : D == 2 ? 3 : 2][n + step];
        if (ahead >= 2) {
            visit(x, y, D + 1, static_cast<int>(colour));
            return;
        }
        // The cross through a cell of the line, from the cell itself when its piece stands there
        // (the cell moved into holds a piece of another colour: its cross is read from its
        // neighbours); from anywhere else the search proper decides.
        const std::ptrdiff_t c = alongRow ? 1 : s;
        const int* before = a.runs[alongRow ? 2 : 0];
        const int* after = a.runs[alongRow ? 3 : 1];
        auto standing = [&](std::ptrdiff_t m, int mx, int my) {
            return a.pieceX[m] == mx && (alongRow || a.pieceY[m] == my);
        };
        auto cross = [&](std::ptrdiff_t m) {
            return (key[m - c] == colour ? 1 + before[m - c] : 0) + (key[m + c] == colour ? 1 + after[m + c] : 0);
        };
        const int nx = x + dx, ny = y + dy;
        if (!standing(n, nx, ny) || (ahead == 1 && !standing(n + step, nx + dx, ny + dy))) {
            if (MayMatchAfterMove(nx, ny, dx, dy, static_cast<int>(colour))) visit(x, y, D + 1, static_cast<int>(colour));
            return;
        }
        int qn = cross(n);
        if (ahead == 1) qn += cross(n + step);
        if (qn >= 2) visit(x, y, D + 1, static_cast<int>(colour));
    }

    // MatchesInPlace, told that the row test is refused for every cell up to index
    // rowRefusedTo of the cell's row (0: none); a refused row test marks the rest of its run.
    // The row test of a cell depends only on its row run (its line, and what hangs from each
    // of the line's cells), so every cell of the run gets the same answer.
    bool MatchesInPlaceAlong(std::size_t i, std::size_t& rowRefusedTo) const {
        const std::size_t s = stride_;
        const int *left = runs_[0].data(), *right = runs_[1].data(), *up = runs_[2].data(), *down = runs_[3].data();
        const int l = left[i], r = right[i], u = up[i], d = down[i];
        if ((l | r | u | d) == 0) return false;
        auto accepted = [](int m, int a, int b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };
        if ((l + r > 0 || u + d >= 3) && i > rowRefusedTo) {
            // The row through the cell, and what hangs above and below each of its cells.
            int arms = 0;
            const std::size_t end = i + static_cast<std::size_t>(r) * s;
            for (std::size_t j = i - static_cast<std::size_t>(l) * s; j <= end; j += s) arms += up[j] + down[j];
            const int line = 1 + l + r;
            if (accepted(line + arms, line, arms)) return true;
            rowRefusedTo = end;
        }
        // With nothing of the colour above or below, the column test could pass only with three
        // or more beside the cell in its row, which the row test accepts.
        if (u + d == 0) return false;
        int arms = 0;
        for (std::size_t j = i - static_cast<std::size_t>(u), end = i + static_cast<std::size_t>(d); j <= end; ++j)
            arms += left[j] + right[j];
        const int line = 1 + u + d;
        return accepted(line + arms, arms, line);
    }

    // Keys: the colour of a matchable cell (an int), else a value below every int that is
    // different for every cell, the frame around the board included, so two cells follow
    // one another when their keys are equal, with no other test.
    static constexpr long long kMinColour = INT_MIN;
    static long long NoKey(std::size_t index) { return kMinColour - 1 - static_cast<long long>(index); }
    static int Direction(int dx, int dy) { return dx < 0 ? 0 : dx > 0 ? 1 : dy < 0 ? 2 : 3; }
    // The cells of `colour` from (x, y) on in steps of (sx, sy), the first one after it included.
    int From(int x, int y, int sx, int sy, int colour) const {
        return Same(x + sx, y + sy, colour) ? 1 + RunAfter(x + sx, y + sy, sx, sy) : 0;
    }
    bool Inside(int x, int y) const {
        return static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
               static_cast<unsigned>(y) < static_cast<unsigned>(height_);
    }
    MyGamePiece* TableAt(int x, int y) const;
    int TablePieceCell(int x, int y, bool column) const;
    // Column by column, as the board's table keeps its slots, inside a frame of two cells that
    // match nothing (so runs and moves are counted without a look at the board's edges).
    static constexpr int kFrame = 2;
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(x + kFrame) * stride_ + static_cast<std::size_t>(y + kFrame);
    }
    // Sizes the arrays for the grid's size and sets the frame.
    void Shape(int width, int height);
    // Reads the slot of one cell.
    void Read(const MyGrid& grid, int x, int y, std::size_t i);
    // Reads every cell of the board into the view, listing in changed_ the cells whose keys
    // changed.
    template <bool SameShape, bool NoneDeleted>
    void ReadAll(const MyGrid& grid);
    // Counts the runs again through the cells of changed_ (all of them, when many changed).
    void CountChanged();
    void CountThrough(std::size_t i);
    void RowRuns(int y);
    void ColumnRuns(int x);

    const MyGrid* grid_ = nullptr;
    int width_ = 0, height_ = 0;
    std::size_t stride_ = 2 * kFrame;  // height + the frame
    std::vector<long long> key_;
    std::vector<MyGamePiece*> piece_;
    std::vector<int> pieceX_, pieceY_;
    // For each direction (left, right, up, down) and matchable cell: how many cells after it
    // in that direction are matchable of its colour, one after the other.
    std::vector<int> runs_[4];
    DeletedCells deleted_;
    // deleted_ in the view's order (1 for a deleted cell), made again when deleted_ is taken.
    std::vector<std::uint8_t> deletedAt_;
    bool deletedAtStale_ = true;
    // deleted_.Refresh, marking deletedAt_ to be made again when it took the flags.
    bool RefreshDeleted(const MyGrid& grid);
    // The cells whose keys a take changed.
    std::vector<std::size_t> changed_;
};

// The match and hint searches over a cell source (see MyGrid::GetMatch and
// MyGrid::GetMatchForHelp for what they find). Lengths are counted first and the list is built
// only for an accepted match, so the many refused asks of a search cost no list at all.
namespace MatchSearch {

// A run from (x, y) in steps of (dx, dy) over matchable cells of `colour`, stopping at column
// `stopX` (horizontal runs) or row `stopY` (vertical runs); its length, cell by cell.
template <class Cells>
[[gnu::always_inline]] inline int WalkRun(const Cells& cells, int x, int y, int dx, int dy, int colour, int stopX, int stopY) {
    int n = 0;
    for (x += dx, y += dy;; x += dx, y += dy, ++n) {
        if (dx != 0 && x == stopX) break;
        if (dy != 0 && y == stopY) break;
        if (!cells.Same(x, y, colour)) break;
    }
    return n;
}

template <class Cells>
int Run(const Cells& cells, int x, int y, int dx, int dy, int colour, int stopX, int stopY) {
    return cells.Run(x, y, dx, dy, colour, stopX, stopY);
}

template <class Cells>
void Append(const Cells& cells, std::vector<MyGamePiece*>& into, int x, int y, int dx, int dy, int n) {
    for (int i = 1; i <= n; ++i) into.push_back(cells.At(x + dx * i, y + dy * i));
}

// The match a piece of `colour` standing in (newX, newY), coming from (px, py), would form;
// false when none. `out` receives the origin (the piece now in the cell), the line's runs and
// then what hangs from each member of the line, in the line's order.
template <class Cells>
bool Match(const Cells& cells, int colour, int px, int py, int newX, int newY, std::vector<MyGamePiece*>& out) {
    MyGamePiece* origin = cells.At(newX, newY);
    if (!origin) return false;
    auto accepted = [](int m, int a, int b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };
    if constexpr (requires { cells.MatchesInPlace(0, 0); }) {
        // A piece asked in its own matchable cell (every ask of a match pass): every run leaves
        // the piece's row and column behind, and every cell of the line has the colour, so
        // the answer is read off the cells' runs (MatchView::MatchesInPlace); when found, the
        // list is built by the walk below, which finds the same lengths.
        if (px == newX && py == newY && cells.Same(newX, newY, colour) && !cells.MatchesInPlace(newX, newY))
            return false;
    }

    // Row first: the line through the cell, then what hangs above and below each member.
    {
        const int left = Run(cells, newX, newY, -1, 0, colour, px, py);
        const int right = Run(cells, newX, newY, 1, 0, colour, px, py);
        const int line = 1 + left + right;
        int arms = 0;
        for (int col = newX - left; col <= newX + right; ++col)
            arms += Run(cells, col, newY, 0, -1, colour, px, py) + Run(cells, col, newY, 0, 1, colour, px, py);
        if (accepted(line + arms, line, arms)) {
            out.clear();
            out.push_back(origin);
            Append(cells, out, newX, newY, -1, 0, left);
            Append(cells, out, newX, newY, 1, 0, right);
            auto hang = [&](int col) {
                Append(cells, out, col, newY, 0, -1, Run(cells, col, newY, 0, -1, colour, px, py));
                Append(cells, out, col, newY, 0, 1, Run(cells, col, newY, 0, 1, colour, px, py));
            };
            hang(newX);
            for (int i = 1; i <= left; ++i) hang(newX - i);
            for (int i = 1; i <= right; ++i) hang(newX + i);
            return true;
        }
    }
    // Column first.
    const int up = Run(cells, newX, newY, 0, -1, colour, px, py);
    const int down = Run(cells, newX, newY, 0, 1, colour, px, py);
    const int line = 1 + up + down;
    int arms = 0;
    for (int row = newY - up; row <= newY + down; ++row)
        arms += Run(cells, newX, row, -1, 0, colour, px, py) + Run(cells, newX, row, 1, 0, colour, px, py);
    if (!accepted(line + arms, arms, line)) return false;
    out.clear();
    out.push_back(origin);
    Append(cells, out, newX, newY, 0, -1, up);
    Append(cells, out, newX, newY, 0, 1, down);
    auto hang = [&](int row) {
        Append(cells, out, newX, row, -1, 0, Run(cells, newX, row, -1, 0, colour, px, py));
        Append(cells, out, newX, row, 1, 0, Run(cells, newX, row, 1, 0, colour, px, py));
    };
    hang(newY);
    for (int i = 1; i <= up; ++i) hang(newY - i);
    for (int i = 1; i <= down; ++i) hang(newY + i);
    return true;
}

// The match `piece` (of `colour`) would make standing in (newX, newY) after a move one cell in
// (dx, dy); false when none. `out` receives the moving piece first, then the line ahead of the
// move and the cross runs of each of its members, repeats left out.
template <class Cells>
bool HelpMatch(const Cells& cells, MyGamePiece* piece, int colour, int newX, int newY, int dx, int dy,
               std::vector<MyGamePiece*>& out) {
    if (!cells.At(newX, newY)) return false;
    // Unbounded runs: the stop column and row lie behind every run.
    constexpr int kNoStop = INT_MIN;
    const int cdx = dx != 0 ? 0 : 1, cdy = dx != 0 ? 1 : 0;  // the cross direction (its positive side)
    // A source that can tell at once that a move makes no match (MayMatchAfterMove) is asked
    // that by the caller, before the call: most moves of a search end there.
    const int ahead = Run(cells, newX, newY, dx, dy, colour, kNoStop, kNoStop);
    const int pn = 1 + ahead;
    // The cross runs start from each member's own idea of its cell (its row for a move along
    // a row, its cell for one along a column). The first members' starts and runs are kept for
    // the list; a longer line asks the rest again.
    auto crossFrom = [&](int i, int& sx, int& sy) {
        const int cx = newX + dx * i, cy = newY + dy * i;
        sx = cells.PieceX(cx, cy);
        sy = dx != 0 ? newY : cells.PieceY(cx, cy);
    };
    constexpr int kKept = 12;
    struct Cross {
        int sx, sy, before, after;
    };
    Cross crosses[kKept];
    auto cross = [&](int i) {
        Cross c{};
        crossFrom(i, c.sx, c.sy);
        c.before = Run(cells, c.sx, c.sy, -cdx, -cdy, colour, kNoStop, kNoStop);
        c.after = Run(cells, c.sx, c.sy, cdx, cdy, colour, kNoStop, kNoStop);
        return c;
    };
    int qn = 0;
    for (int i = 0; i <= ahead; ++i) {
        const Cross c = cross(i);
        qn += c.before + c.after;
        if (i < kKept) crosses[i] = c;
    }
    const int r = pn + qn;
    if (!(r > 3 || pn >= 3 || qn >= 3 || (r == 3 && qn == 2))) return false;
    out.resize(static_cast<std::size_t>(r));
    MyGamePiece** w = out.data();
    *w++ = piece;
    for (int k = 1; k <= ahead; ++k) *w++ = cells.At(newX + dx * k, newY + dy * k);
    for (int i = 0; i <= ahead; ++i) {
        const Cross c = i < kKept ? crosses[i] : cross(i);
        for (int k = 1; k <= c.before; ++k) *w++ = cells.At(c.sx - cdx * k, c.sy - cdy * k);
        for (int k = 1; k <= c.after; ++k) *w++ = cells.At(c.sx + cdx * k, c.sy + cdy * k);
    }
    // The moving piece may also stand in its own cross or line (it is the first of both).
    std::size_t kept = 1;
    for (std::size_t i = 1; i < out.size(); ++i)
        if (std::find(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kept), out[i]) ==
            out.begin() + static_cast<std::ptrdiff_t>(kept))
            out[kept++] = out[i];
    out.resize(kept);
    return true;
}

}  // namespace MatchSearch

// The board's live table as a cell source whose colours are read from a copy of one key per
// cell: a run over it compares a key per step instead of following each slot to its piece.
// The copy is taken when first needed and brought up to date by whoever writes the table
// while it is in use (Read of each cell written, or whose piece changed); the pieces are asked
// of the table. The deleted cells are the flags given to Take, which must outlive its use.
class KeyedCells {
  public:
    void Take(const MyGrid& grid, const DeletedCells& deleted);
    void Read(int x, int y);

    bool Present(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ && (deleted_->none() || !(*deleted_)(x, y));
    }
    bool Same(int x, int y, int colour) const {
        return static_cast<unsigned>(x + 1) < static_cast<unsigned>(width_ + 2) &&
               static_cast<unsigned>(y + 1) < static_cast<unsigned>(height_ + 2) && key_[Index(x, y)] == colour;
    }
    MyGamePiece* At(int x, int y) const;
    int PieceX(int x, int y) const;
    int PieceY(int x, int y) const;
    int Run(int x, int y, int dx, int dy, int colour, int stopX, int stopY) const {
        return MatchSearch::WalkRun(*this, x, y, dx, dy, colour, stopX, stopY);
    }
    bool Deleted(int x, int y) const { return (*deleted_)(x, y); }

    // Whether a piece of `colour` standing in (x, y), inside the board, makes a match with its
    // horizontal runs stopping at column stopX and its vertical ones at row stopY: the answer
    // of MatchSearch::Match(*this, colour, stopX, stopY, x, y, ...) when (x, y) holds a piece,
    // counted over the keys without a list.
    bool MatchesAt(int colour, int stopX, int stopY, int x, int y) const {
        const long long* key = key_.data();
        const std::ptrdiff_t s = static_cast<std::ptrdiff_t>(stride_);
        const std::ptrdiff_t t = static_cast<std::ptrdiff_t>(Index(x, y));
        // A run from index i in steps of `step`, cut short before the stop line when it lies ahead.
        auto run = [key, colour](std::ptrdiff_t i, std::ptrdiff_t step, int limit) {
            int n = 0;
            for (std::ptrdiff_t j = i + step; key[j] == colour; j += step) ++n;
            return n < limit ? n : limit;
        };
        auto limit = [](int from, int stop, int d) {
            const long long ahead = (static_cast<long long>(stop) - from) * d;
            return ahead > 0 ? static_cast<int>(ahead - 1) : INT_MAX;
        };
        const int toLeft = limit(x, stopX, -1), toRight = limit(x, stopX, 1);
        const int toTop = limit(y, stopY, -1), toBottom = limit(y, stopY, 1);
        // Every line and square through the cell has a cell of the colour right beside it, and
        // most asks have none.
        if (!(toLeft > 0 && key[t - s] == colour) && !(toRight > 0 && key[t + s] == colour) &&
            !(toTop > 0 && key[t - 1] == colour) && !(toBottom > 0 && key[t + 1] == colour))
            return false;
        auto accepted = [](int m, int a, int b) { return m > 3 || (m == 3 && (a > 2 || b > 2)); };
        // Row first: the line through the cell, then what hangs above and below each member.
        const int left = run(t, -s, toLeft), right = run(t, s, toRight);
        int line = 1 + left + right, arms = 0;
        for (std::ptrdiff_t j = t - left * s, end = t + right * s; j <= end; j += s)
            arms += run(j, -1, toTop) + run(j, 1, toBottom);
        if (accepted(line + arms, line, arms)) return true;
        // Column first.
        const int up = run(t, -1, toTop), down = run(t, 1, toBottom);
        line = 1 + up + down;
        arms = 0;
        for (std::ptrdiff_t j = t - up, end = t + down; j <= end; ++j) arms += run(j, -s, toLeft) + run(j, s, toRight);
        return accepted(line + arms, arms, line);
    }

  private:
    // Below every int, so it equals no colour.
    static constexpr long long kNoColour = static_cast<long long>(INT_MIN) - 1;
    // Column by column inside a frame of one cell of no colour, where runs stop without a look
    // at the edges.
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(x + 1) * stride_ + static_cast<std::size_t>(y + 1);
    }

    const MyGrid* grid_ = nullptr;
    const DeletedCells* deleted_ = nullptr;
    int width_ = 0, height_ = 0;
    std::size_t stride_ = 2;
    std::vector<long long> key_;
};

}  // namespace game
