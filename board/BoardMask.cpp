#include "board/BoardMask.h"

#include <cstring>

#include "board/MyGrid.h"
#include "engine/GameObject.h"
#include "engine/SpriteMask.h"

namespace game {

void BoardMask::Update() {
    MyGrid* grid = grid_.Of(gameObject());
    engine::SpriteMask* mask = mask_.Of(gameObject());
    if (!grid || !mask) return;
    // Asked every frame: the list is first compared bit for bit, which is all it takes while
    // it stays as it was.
    const std::vector<glm::vec2>& list = grid->DeletedPieces;
    if (grid->xDim == width_ && grid->yDim == height_ && list.size() == deleted_.size() &&
        (list.empty() || std::memcmp(list.data(), deleted_.data(), list.size() * sizeof(glm::vec2)) == 0 ||
         list == deleted_))
        return;
    width_ = grid->xDim;
    height_ = grid->yDim;
    deleted_ = grid->DeletedPieces;

    // Runs of present cells row by row, a run joined to the one above it when they match:
    // a few rectangles that never overlap. Cell (x, y) spans, from the board's position,
    // x - w/2 .. x + 1 - w/2 and h/2 - y - 1 .. h/2 - y.
    std::vector<engine::SpriteMask::Rect> rects;
    std::vector<std::size_t> above;  // rectangles ending at the previous row
    const float left = -static_cast<float>(width_) / 2.0f, top = static_cast<float>(height_) / 2.0f;
    for (int y = 0; y < height_; ++y) {
        std::vector<std::size_t> row;
        for (int x = 0; x < width_;) {
            if (grid->IsPieceDeleted(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width_ && !grid->IsPieceDeleted(end, y)) ++end;
            const glm::vec2 min{left + static_cast<float>(x), top - static_cast<float>(y + 1)};
            const glm::vec2 max{left + static_cast<float>(end), top - static_cast<float>(y)};
            bool joined = false;
            for (std::size_t i : above)
                if (rects[i].min.x == min.x && rects[i].max.x == max.x) {
                    rects[i].min.y = min.y;
                    row.push_back(i);
                    joined = true;
                    break;
                }
            if (!joined) {
                rects.push_back({min, max});
                row.push_back(rects.size() - 1);
            }
            x = end;
        }
        above = std::move(row);
    }
    // Along the sides and the bottom nothing enters the board, so there the mask reaches a
    // little over the frame and the pieces' pops and hint nudges are not cut; only the top,
    // where new pieces come in, and deleted cells are cut at the cells' edge.
    const float right = left + static_cast<float>(width_), bottom = top - static_cast<float>(height_);
    for (auto& r : rects) {
        if (r.min.x == left) r.min.x -= kMargin;
        if (r.max.x == right) r.max.x += kMargin;
        if (r.min.y == bottom) r.min.y -= kMargin;
    }
    mask->rects = std::move(rects);
}

}  // namespace game
