#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace engine {
class SpriteMask;
}

namespace game {

class MyGrid;

// Keeps the sprite mask on the board's object to the board's cells (deleted cells left out),
// so pieces entering from above the board, or passing a deleted cell, show only on the
// board. Rebuilt whenever the board's size or deleted cells change (a new level).
class BoardMask : public engine::Component {
  public:
    static constexpr float kMargin = 0.12f;  // cells

    void Update() override;

  private:
    // The board and the mask on this object, searched again only when its components change
    // (a frame's check then costs no search of the object's components).
    engine::FoundComponent<MyGrid> grid_;
    engine::FoundComponent<engine::SpriteMask> mask_;
    int width_ = -1, height_ = -1;
    std::vector<glm::vec2> deleted_;
};

}  // namespace game
