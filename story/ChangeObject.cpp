/*
 * Times a press on the object and acts at two thresholds. Pointer down stamps the start and turns
 * frame updates on, Update compares the held time with the thresholds, showing the hourglass and
 * then the chooser, and pointer up hides the hourglass and ends the press. The general interface
 * gives way to the chooser and returns on release only if the chooser is not showing.
 */
#include "story/ChangeObject.h"

#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "story/PanZoom.h"
#include "story/SelectTypeOfObject.h"

namespace game {

// Only active direct children of the canvas count; with no canvas, nothing counts as open.
bool ChangeObject::AWindowIsOpen() const {
    const engine::GameObject* canvas = scene().Find("Canvas", true);
    if (!canvas) return false;
    for (int i = 0; i < canvas->childCount(); ++i) {
        const engine::GameObject* child = canvas->GetChild(i);
        if (!child->activeSelf()) continue;
        const std::string_view name = child->name;
        if (name != "General" && name != "Events" && name != "Curtain-Full") return true;
    }
    return false;
}

void ChangeObject::OnPointerDown() {
    Hover(true);
    mouseIsDown = true;
    timeAtButtonDown = static_cast<float>(engine().time.fixedTime);
}

void ChangeObject::Update() {
    if (!over_) return;
    if (AWindowIsOpen()) return;
    if (!mouseIsDown || PanZoom::isPainng(engine())) return;
    timeAtButtonUp = static_cast<float>(engine().time.fixedTime);
    timeButtonHeld = timeAtButtonUp - timeAtButtonDown;
    // A hold of 0.8 s shows the hourglass, 1.25 s still does, 1.3 s opens the chooser.
    if (timeButtonHeld > 0.5f && timeButtonHeld <= 1.25f) {
        if (engine::GameObject* hourglass = glassHour.get()) {
            hourglass->transform.SetPosition(transform().position());
            hourglass->SetActive(true);
        }
    }
    if (timeButtonHeld > 1.25f) {
        if (engine::GameObject* g = generals.get()) g->SetActive(false);
        if (engine::GameObject* hourglass = glassHour.get()) hourglass->SetActive(false);
        if (engine::GameObject* chooser = selectObject.get()) {
            // Handed over before the window is activated, so it wakes with this object's manager.
            if (auto* select = chooser->GetComponent<SelectTypeOfObject>()) select->objectsManager = objectsManager;
            chooser->SetActive(true);
        }
        // Ends the press while the pointer is still down, so the next frame does not open the
        // chooser again.
        mouseIsDown = false;
    }
}

void ChangeObject::OnPointerUp() {
    mouseIsDown = false;
    if (engine::GameObject* hourglass = glassHour.get()) hourglass->SetActive(false);
    const engine::GameObject* chooser = selectObject.get();
    if (!(chooser && chooser->activeInHierarchy()))
        if (engine::GameObject* g = generals.get()) g->SetActive(true);
}

}  // namespace game
