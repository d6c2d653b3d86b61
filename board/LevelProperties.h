#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "board/MyGrid.h"

namespace game {

// What a level line says, as the board and the level controller hold it. The level file
// reader applies a line over these values, so whatever a line does not reach keeps its value.
struct LevelProperties {
    int levelNumber = 0;
    int moveNumber = 0;
    bool TwoGoals = false;
    int Goal1Type = 0;
    int Goal1Number = 0;
    int Goal2Type = 0;
    int Goal2Number = 0;
    int xDim = 0;
    int yDim = 0;
    std::vector<glm::vec2> DeletedPieces;
    std::vector<MyGrid::PiecePosition> ObstaclesPieces;
    std::vector<MyGrid::NormalPiecePosition> normalPieces;
    int difficulty = 0;
    std::vector<int> availableNormalPieces{0, 1, 2, 3, 4};
};

}  // namespace game
