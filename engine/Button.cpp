#include "engine/Button.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HitArea2D.h"

namespace engine {

void Button::Awake() {
    if (!GetComponent<HitArea2D>()) FitHitArea();
}

void Button::OnPointerDown() { pressed_ = interactable; }

void Button::OnPointerUp() {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && interactable && engine().input.HoveredObject() == &gameObject()) Invoke();
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Invoke();
    return true;
}

void Button::Invoke() {
    // A listener may change the list (a window that rewires its buttons); this click calls
    // the listeners it started with, each guarded so one fault does not silence the rest.
    auto listeners = onClick;
    Engine& e = engine();
    for (auto& f : listeners)
        if (f) e.Guard("Button.onClick", this, f);
}

}  // namespace engine
