/*
 * Turns the board's list of deleted cells into a row-by-row flag array and keeps a copy of the
 * list, so that Refresh can tell whether the flags still fit. Cells beyond the grid's size have no
 * flag and are asked of the board itself.
 */
#include "board/DeletedCells.h"

#include <algorithm>
#include <cstring>

#include "board/MyGrid.h"

namespace game {

void DeletedCells::Take(const MyGrid& grid) {
    grid_ = &grid;
    width_ = std::max(0, grid.xDim);
    height_ = std::max(0, grid.yDim);
    none_ = grid.DeletedPieces.empty();
    taken_.clear();
    for (const glm::vec2& d : grid.DeletedPieces) {
        taken_.push_back(d.x);
        taken_.push_back(d.y);
    }
    flags_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    // A cell is deleted when its coordinates equal an entry of the list, compared as the list
    // holds them (an entry off the grid or between cells names no cell of it).
    for (const glm::vec2& d : grid.DeletedPieces) {
        // Written as a negated range test so that a NaN is skipped too, before the casts to int.
        if (!(d.x >= 0 && d.y >= 0 && d.x < static_cast<float>(width_) && d.y < static_cast<float>(height_))) continue;
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        if (static_cast<float>(x) != d.x || static_cast<float>(y) != d.y) continue;
        // On a board 9 wide, the entry (2, 3) sets flag 3 * 9 + 2 = 29.
        flags_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = 1;
    }
}

bool DeletedCells::Refresh(const MyGrid& grid) {
    const std::vector<glm::vec2>& list = grid.DeletedPieces;
    // The sizes are compared before the entries, which keeps the reads of taken_ in range.
    const bool same = grid_ == &grid && width_ == std::max(0, grid.xDim) && height_ == std::max(0, grid.yDim) &&
                      taken_.size() == list.size() * 2 &&
                      std::all_of(list.begin(), list.end(), [this, i = std::size_t{0}](const glm::vec2& d) mutable {
                          const bool equal = std::memcmp(&taken_[i], &d.x, sizeof(float)) == 0 &&
                                             std::memcmp(&taken_[i + 1], &d.y, sizeof(float)) == 0;
                          i += 2;
                          return equal;
                      });
    if (same) return false;
    Take(grid);
    return true;
}

// Before the first Take there is no grid, and the answer is false.
bool DeletedCells::Outside(int x, int y) const { return grid_ && grid_->IsPieceDeleted(x, y); }

}  // namespace game
