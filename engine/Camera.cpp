/*
 * Converts between screen and world points, picks the main camera and tests points against a hit
 * area. Both conversions pass through coordinates running from -1 to 1 across the view, and use
 * the camera's position but not its rotation.
 */
#include "engine/Camera.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"

namespace engine {

float Camera::aspect() const {
    const Screen& s = engine().screen;
    return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 sp) const {
    const Screen& s = engine().screen;
    glm::vec3 c = transform().position();
    float halfH = orthographicSize;
    float halfW = halfH * aspect();
    // On a 1080 wide, 1920 high screen with orthographicSize 5, halfW is 2.8125; pixel x 810 gives
    // nx 0.5, so 1.40625 right of the centre.
    float nx = s.width > 0 ? sp.x / static_cast<float>(s.width) * 2.0f - 1.0f : 0.0f;
    float ny = s.height > 0 ? sp.y / static_cast<float>(s.height) * 2.0f - 1.0f : 0.0f;
    return {c.x + nx * halfW, c.y + ny * halfH, c.z + sp.z};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 w) const {
    const Screen& s = engine().screen;
    glm::vec3 c = transform().position();
    float halfH = orthographicSize;
    float halfW = halfH * aspect();
    // A view of zero size maps to the middle of the screen instead of dividing by zero.
    float nx = halfW != 0 ? (w.x - c.x) / halfW : 0.0f;
    float ny = halfH != 0 ? (w.y - c.y) / halfH : 0.0f;
    return {(nx + 1.0f) * 0.5f * static_cast<float>(s.width), (ny + 1.0f) * 0.5f * static_cast<float>(s.height),
            w.z - c.z};
}

Camera* Camera::Main(Engine& engine) {
    Camera* first = nullptr;
    for (Camera* cam : engine.FindObjectsOfType<Camera>()) {
        if (cam->gameObject().CompareTag("MainCamera")) return cam;
        if (!first) first = cam;
    }
    return first;
}

bool HitArea2D::Contains(glm::vec2 p) const {
    glm::vec3 pos = transform().position();
    glm::vec3 scale = transform().lossyScale();
    glm::vec2 centre = glm::vec2(pos) + offset * glm::vec2(scale);
    // A mirrored object has a negative scale; without abs the half size would be negative and no
    // point would match.
    glm::vec2 half = glm::abs(size * glm::vec2(scale)) * 0.5f;
    return p.x >= centre.x - half.x && p.x <= centre.x + half.x && p.y >= centre.y - half.y &&
           p.y <= centre.y + half.y;
}

}  // namespace engine
