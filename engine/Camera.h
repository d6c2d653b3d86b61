#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"

namespace engine {

// An orthographic camera looking along +z at the xy plane; its object's position is the
// centre of the view. orthographicSize is half the view's height in world units.
class Camera : public Component {
public:
    float orthographicSize = 5.0f;
    glm::vec4 backgroundColor{0.1f, 0.1f, 0.15f, 1.0f};

    template <class C>
    static void Describe(C& c) {
        c.Field("orthographicSize", &Camera::orthographicSize);
        c.Field("backgroundColor", &Camera::backgroundColor);
    }

    float aspect() const;  // width / height of the screen
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;

    // The camera tagged "MainCamera", else the first enabled camera, of the loaded scenes.
    static Camera* Main(Engine& engine);
};

}  // namespace engine
