#pragma once

#include <functional>
#include <vector>

#include "engine/UIElement.h"

namespace engine {

// A button. A click is a press and a release of the pointer on the button while it is
// interactable and the pointer is still over it at the release (dragging off and back on
// still clicks). The pointer reaches it through a canvas-space HitArea2D on its object:
// if the builder gave it none, Awake fits one to the button's size.
class Button : public UIElement {
public:
    bool interactable = true;
    // Called in order on each click. A listener of a template is copied with it: add
    // listeners that capture objects in the copy, not the template.
    std::vector<std::function<void()>> onClick;

    void AddListener(std::function<void()> listener) { onClick.push_back(std::move(listener)); }
    void RemoveAllListeners() { onClick.clear(); }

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
