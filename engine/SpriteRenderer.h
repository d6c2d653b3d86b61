#pragma once

#include <string>

#include "engine/AssetKind.h"
#include "engine/Color.h"
#include "engine/Component.h"

namespace engine {

// Draws a sprite at its object in the world. Layers draw in the order the desktop lists
// them; inside a layer the higher sortingOrder draws on top. Disable it to hide the sprite.
class SpriteRenderer : public Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = SpriteRenderer;

    std::string sprite;
    Color color = Color::white();
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("sprite", &SpriteRenderer::sprite, AssetKind::Sprite);
        c.Field("color", &SpriteRenderer::color);
        c.Field("sortingLayerName", &SpriteRenderer::sortingLayerName);
        c.Field("sortingOrder", &SpriteRenderer::sortingOrder);
        c.Field("flipX", &SpriteRenderer::flipX);
        c.Field("flipY", &SpriteRenderer::flipY);
    }
};

}  // namespace engine
