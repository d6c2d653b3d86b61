/*
 * Moves and zooms the camera from pointer input once per frame. A press records the world point
 * under the pointer, and a drag shifts the camera until that point is under the pointer again; two
 * touches zoom instead of panning. The dragging flag is shared through the engine, so other code
 * can ask for it without an instance.
 */
#include "story/PanZoom.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"

namespace game {

namespace {
struct PanState {
    bool isPainng = false;
};
}  // namespace

bool PanZoom::isPainng(engine::Engine& engine) { return engine.Shared<PanState>().isPainng; }
void PanZoom::SetPainng(engine::Engine& engine, bool value) { engine.Shared<PanState>().isPainng = value; }

glm::vec3 PanZoom::WorldUnderPointer(const engine::Camera& cam) const {
    glm::vec2 m = engine().input.mousePosition();
    glm::vec3 w = cam.ScreenToWorldPoint({m.x, m.y, 0.0f});
    w.z = 0;
    return w;
}

void PanZoom::Update() {
    engine::Camera* cam = GetComponent<engine::Camera>();
    if (!cam) return;
    engine::Input& input = engine().input;
    if (input.GetMouseButtonDown(0)) touchStart = WorldUnderPointer(*cam);
    if (input.touchCount() == 2) {
        const engine::Touch& a = input.GetTouch(0);
        const engine::Touch& b = input.GetTouch(1);
        float d1 = glm::length(a.position - b.position);
        float d0 = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
        // Fingers going from 200 to 250 apart give 50 * 0.01 = 0.5, so a size of 5 becomes 4.5 and
        // the view zooms in.
        zoom((d1 - d0) * 0.01f);
    } else if (input.GetMouseButton(0)) {
        glm::vec3 v = touchStart - WorldUnderPointer(*cam);
        if (v.x != 0.0f || v.y != 0.0f) {
            // Set even when the box refuses the move, and kept until a frame with neither two
            // touches nor the button held.
            SetPainng(engine(), true);
            glm::vec3 wanted = transform().position() + glm::vec3(v.x, v.y, 0.0f);
            // A move that would leave the environment's box does not happen at all.
            if (engine::HitArea2D* box = EnvironmentBounds.get(); box && box->Contains(glm::vec2(wanted)))
                transform().SetPosition(wanted);
        }
    } else {
        SetPainng(engine(), false);
    }
    zoom(input.GetAxis("Mouse ScrollWheel"));
}

void PanZoom::zoom(float increment) {
    engine::Camera* cam = GetComponent<engine::Camera>();
    if (!cam) return;
    cam->orthographicSize = std::clamp(cam->orthographicSize - increment, zoomOutMin, zoomOutMax);
}

}  // namespace game
