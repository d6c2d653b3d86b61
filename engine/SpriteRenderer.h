#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// Draws a sprite at its object in the world. Layers draw in the order the desktop lists
// them; inside a layer the higher sortingOrder draws on top. Disable it to hide the sprite.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Color color = Color::white();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
};

}  // namespace engine
