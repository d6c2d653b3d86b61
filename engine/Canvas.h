#pragma once

#include "engine/Component.h"

namespace engine {

// The root of a UI: its children are laid out in canvas units (the 1080 x 1920 portrait
// reference, origin at the centre, y up) and drawn over the world. Keep the canvas object at
// the origin with scale 1, so its children's positions read as canvas units.
class Canvas : public Component {
public:
    // Canvases with a higher order draw on top and catch the pointer first.
    int sortingOrder = 0;

    template <class C>
    static void Describe(C& c) {
        c.Field("sortingOrder", &Canvas::sortingOrder);
    }
};

}  // namespace engine
