#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"

namespace engine {

// Shows the world sprites of one sorting layer that belong to this object or its descendants
// only inside the union of `rects`: what lies outside is clipped when drawn. Other layers, and
// sprites of other objects, are not touched. Without rects nothing of that layer shows. Only
// the desktop renderer reads it; headless it changes nothing.
class SpriteMask : public Component {
public:
    // In world units, relative to the object's position and multiplied by its scale (the
    // object's rotation is not applied).
    struct Rect {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        bool operator==(const Rect&) const = default;

        template <class B>
        static void Describe(B& r) {
            r.Field("min", &Rect::min);
            r.Field("max", &Rect::max);
        }
    };
    std::string sortingLayerName = "Pieces";
    std::vector<Rect> rects;

    template <class C>
    static void Describe(C& c) {
        c.Field("sortingLayerName", &SpriteMask::sortingLayerName);
        c.Field("rects", &SpriteMask::rects);
    }
};

}  // namespace engine
