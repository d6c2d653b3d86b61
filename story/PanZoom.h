#pragma once

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Camera;
class Engine;
class HitArea2D;
}  // namespace engine

namespace game {

// Pan and zoom of the house camera (an orthographic camera on the same object): drag to
// move within the environment's box, pinch or scroll to zoom.
class PanZoom : public engine::Component {
public:
    float zoomOutMin = 1;
    float zoomOutMax = 8;
    // Its rectangle limits where the camera may be moved.
    engine::Ref<engine::HitArea2D> EnvironmentBounds;
    glm::vec3 touchStart{0.0f};

    void Update() override;
    // Orthographic size minus `increment`, kept within zoomOutMin..zoomOutMax.
    void zoom(float increment);

    template <class C>
    static void Describe(C& c) {
        c.Field("zoomOutMin", &PanZoom::zoomOutMin);
        c.Field("zoomOutMax", &PanZoom::zoomOutMax);
        c.Field("EnvironmentBounds", &PanZoom::EnvironmentBounds);
        c.Call("zoom", &PanZoom::zoom);
    }

    // True while the camera is being dragged; one value for every instance of one game.
    static bool isPainng(engine::Engine& engine);
    static void SetPainng(engine::Engine& engine, bool value);

private:
    glm::vec3 WorldUnderPointer(const engine::Camera& cam) const;
};

}  // namespace game
