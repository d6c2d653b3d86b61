#pragma once

#include <functional>
#include <vector>

#include "engine/PersistentCall.h"
#include "engine/UIElement.h"

namespace engine {

// A button. A click is a press and a release of the pointer on the button while it is
// interactable and the pointer is still over it at the release (dragging off and back on
// still clicks). The pointer reaches it through a canvas-space HitArea2D on its object:
// if the builder gave it none, Awake fits one to the button's size.
class Button : public UIElement {
public:
    bool interactable = true;
    // Called in order on each click: the calls authored in content, then the listeners code
    // added. A listener of a template is copied with it: add listeners that capture objects
    // in the copy, not the template.
    CallList onClick;

    void AddListener(std::function<void()> listener) { onClick.listeners.push_back(std::move(listener)); }
    // The listeners added by code; the authored calls stay, as authored.
    void RemoveAllListeners() { onClick.listeners.clear(); }

    template <class C>
    static void Describe(C& c) {
        c.Field("size", &UIElement::size);
        c.Field("pivot", &UIElement::pivot);
        c.Field("interactable", &Button::interactable);
        c.Field("onClick", &Button::onClick);
        c.Call("Click", &Button::Click);
    }

    // Clicks as a player would (for tests and bots): only while interactable and active.
    // Returns whether it clicked.
    bool Click();
    // The pointer went down on the button and is still held.
    bool isPressed() const { return pressed_; }

    void Awake() override;
    void OnDisable() override { pressed_ = false; }
    void OnPointerDown() override;
    void OnPointerUp() override;

private:
    void Invoke();

    bool pressed_ = false;
};

}  // namespace engine
