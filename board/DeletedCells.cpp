#include "board/DeletedCells.h"

#include <algorithm>

#include "board/MyGrid.h"

namespace game {

void DeletedCells::Take(const MyGrid& grid) {
    grid_ = &grid;
    width_ = std::max(0, grid.xDim);
    height_ = std::max(0, grid.yDim);
    none_ = grid.DeletedPieces.empty();
    flags_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    // A cell is deleted when its coordinates equal an entry of the list, compared as the list
    // holds them (an entry off the grid or between cells names no cell of it).
    for (const glm::vec2& d : grid.DeletedPieces) {
        if (!(d.x >= 0 && d.y >= 0 && d.x < static_cast<float>(width_) && d.y < static_cast<float>(height_))) continue;
        const int x = static_cast<int>(d.x), y = static_cast<int>(d.y);
        if (static_cast<float>(x) != d.x || static_cast<float>(y) != d.y) continue;
        flags_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = 1;
    }
}

bool DeletedCells::Outside(int x, int y) const { return grid_ && grid_->IsPieceDeleted(x, y); }

}  // namespace game
