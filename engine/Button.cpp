/*
 * Turns pointer events into clicks: OnPointerDown arms the button, OnPointerUp decides, and both
 * it and Click end in Invoke, which sounds the tap before the onClick calls.
 */
#include "engine/Button.h"

#include "engine/ButtonSounds.h"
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
    // Cleared before Invoke, so listeners already see isPressed() false.
    pressed_ = false;
    if (wasPressed && interactable && engine().input.HoveredObject() == &gameObject()) Invoke();
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Invoke();
    return true;
}

void Button::Invoke() {
    ButtonSounds::Tapped(engine());
    onClick.Invoke(engine(), this, "Button.onClick");
}

}  // namespace engine
