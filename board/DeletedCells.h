#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

class MyGrid;

// The board's deleted cells as one flag per cell, taken from its list of deleted cells. A
// sweep over the board that asks many cells takes it once and reads a flag per cell instead
// of walking the list for each one. It answers for the list as it was when taken: take it
// again whenever the list may have changed.
class DeletedCells {
  public:
    DeletedCells() = default;
    // Taken at once, for a sweep of its own.
    explicit DeletedCells(const MyGrid& grid) { Take(grid); }
    void Take(const MyGrid& grid);
    // Takes the flags again unless they were taken of this grid, of its size and of a list
    // equal to its list now (entry for entry, bit for bit); true when it took them.
    bool Refresh(const MyGrid& grid);
    // The same answer as MyGrid::IsPieceDeleted for the list as taken.
    bool operator()(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return Outside(x, y);
        return flags_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] != 0;
    }
    bool none() const { return none_; }
    // The flags row by row (y * width() + x) over the grid's size as taken, for sweeps that
    // read them in order.
    const std::uint8_t* rows() const { return flags_.data(); }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    bool Outside(int x, int y) const;
    const MyGrid* grid_ = nullptr;
    int width_ = 0, height_ = 0;
    bool none_ = true;
    std::vector<std::uint8_t> flags_;
    std::vector<float> taken_;  // the list as taken, x and y of each entry
};

}  // namespace game
