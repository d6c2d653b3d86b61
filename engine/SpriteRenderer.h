#pragma once

#include <cstdint>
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
    SpriteRenderer() = default;
    SpriteRenderer(const SpriteRenderer&) = default;
    // Every member as the copy constructor copies it; the strings (a kept copy mostly still
    // holds its template's layer, and often its sprite) only when they differ.
    SpriteRenderer& operator=(const SpriteRenderer& other) {
        Component::operator=(other);
        AssignIfChanged(sprite, other.sprite);
        color = other.color;
        AssignIfChanged(sortingLayerName, other.sortingLayerName);
        sortingOrder = other.sortingOrder;
        flipX = other.flipX;
        flipY = other.flipY;
        return *this;
    }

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
// A member added to the class must be assigned above too; its size on the desktop build says
// when the list of members has changed.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(SpriteRenderer) == 184, "a member was added or removed: assign it in operator= too");
#endif

}  // namespace engine
