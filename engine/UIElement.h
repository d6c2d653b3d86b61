#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

class Canvas;
class HitArea2D;

// A rectangle in canvas units, y up.
struct UIRect {
    glm::vec2 min{0.0f};
    glm::vec2 max{0.0f};

    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Base of the UI elements: a size around a pivot at the object's position, in canvas units.
// The objects' scale applies; their rotation is left to the renderer.
class UIElement : public Component {
public:
    glm::vec2 size{100.0f, 100.0f};
    glm::vec2 pivot{0.5f, 0.5f};  // (0, 0) bottom-left, (1, 1) top-right

    // The fields of every element; each element's own Describe starts with these.
    template <class C>
    static void Describe(C& c) {
        c.Field("size", &UIElement::size);
        c.Field("pivot", &UIElement::pivot);
    }

    // The canvas this element is on (its own object or the nearest parent with one).
    Canvas* canvas() const;
    UIRect rect() const;
    bool ContainsCanvasPoint(glm::vec2 p) const { return rect().Contains(p); }

    // Gives the object a canvas-space hit area covering this element (or fits the one it
    // has), ordered by the canvas's sortingOrder so upper canvases catch the pointer first.
    HitArea2D& FitHitArea();
};

}  // namespace engine
