#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

// A rectangle that catches the pointer for its object. Turn it off (SetEnabled(false)) and
// the pointer goes through to what lies beneath. Canvas-space areas (UI) are tested before
// world-space ones; among overlapping areas the higher `order` wins, then the one added last.
class HitArea2D : public Component {
public:
    // Assigned member by member, as copied (kept copies of templates are made over so).
    using AssignsLikeCopy = HitArea2D;

    glm::vec2 size{1.0f, 1.0f};  // before the object's scale
    glm::vec2 offset{0.0f};      // from the object's position
    int order = 0;
    bool canvasSpace = false;    // position and size in canvas units (UI), else world units

    template <class C>
    static void Describe(C& c) {
        c.Field("size", &HitArea2D::size);
        c.Field("offset", &HitArea2D::offset);
        c.Field("order", &HitArea2D::order);
        c.Field("canvasSpace", &HitArea2D::canvasSpace);
    }

    // `p` in world units (or canvas units for a canvas-space area).
    bool Contains(glm::vec2 p) const;
};

}  // namespace engine
