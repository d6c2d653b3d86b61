#pragma once

#include <array>
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class GameObject;

// Keys the game reads. The Android back key arrives as Escape, as on the desktop.
enum class KeyCode {
    None, Escape, Return, Space, Backspace, Tab, LeftArrow, RightArrow, UpArrow, DownArrow,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
constexpr KeyCode Back = KeyCode::Escape;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  // movement during this frame
    TouchPhase phase = TouchPhase::Began;
};

// Input of one engine. The platform (or a test) feeds events at any time; they take effect
// at the start of the next frame, when the pointer events are also dispatched to the
// objects under the pointer. Queries answer for the current frame.
//
// Screen coordinates are pixels with the origin at the bottom-left corner.
class Input {
public:
    // Feeding. The pointer is the mouse, or the first finger on a touch screen.
    void PressPointer(glm::vec2 screen);
    void MovePointer(glm::vec2 screen);
    void ReleasePointer(glm::vec2 screen);
    void BeginTouch(int fingerId, glm::vec2 screen);
    void MoveTouch(int fingerId, glm::vec2 screen);
    void EndTouch(int fingerId, glm::vec2 screen, bool canceled = false);
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void AddScroll(float amount);

    // Queries (button 0 is the pointer).
    glm::vec2 mousePosition() const { return pointer_; }
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerDownThisFrame_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && pointerUpThisFrame_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    bool GetKey(KeyCode key) const { return keys_[Index(key)]; }
    bool GetKeyDown(KeyCode key) const { return keysDown_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return keysUp_[Index(key)]; }
    // "Mouse ScrollWheel": the scroll of this frame; other axes read 0.
    float GetAxis(std::string_view axis) const;
    // Any key, button or touch held.
    bool anyKey() const;
    bool anyKeyDown() const;

    // The object the pointer was pressed on (until release) and the one under it.
    GameObject* PressedObject() const { return pressed_.get(); }
    GameObject* HoveredObject() const { return hovered_.get(); }

    // Called by the engine at the start of a frame: applies queued events. `dispatch` gets
    // each pointer event in order, for the engine to deliver to hit objects.
    enum class PointerEvent { Down, Move, Up };
    template <class F>
    void BeginFrame(F&& dispatch);

    void SetPressed(GameObject* o);
    void SetHovered(GameObject* o);
    bool HasQueuedEvents() const { return !queue_.empty(); }

private:
    struct Event {
        enum class Type { PointerDown, PointerMove, PointerUp, TouchBegin, TouchMove, TouchEnd, TouchCancel, KeyDown, KeyUp, Scroll } type;
        glm::vec2 pos{0.0f};
        int id = 0;
        KeyCode key = KeyCode::None;
        float amount = 0;
    };
    static std::size_t Index(KeyCode k) { return static_cast<std::size_t>(k); }
    void StartFrame();
    void Apply(const Event& e);

    std::vector<Event> queue_;
    glm::vec2 pointer_{0.0f};
    bool pointerHeld_ = false;
    bool pointerDownThisFrame_ = false;
    bool pointerUpThisFrame_ = false;
    std::vector<Touch> touches_;
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    std::array<bool, kKeys> keys_{};
    std::array<bool, kKeys> keysDown_{};
    std::array<bool, kKeys> keysUp_{};
    // How many keys are held and went down or up this frame: the per-frame queries (anyKey is
    // asked by the board every frame) read a count instead of every key.
    int keysHeld_ = 0;
    int keysChanged_ = 0;
    float scroll_ = 0;
    Ref<GameObject> pressed_;
    Ref<GameObject> hovered_;
};

template <class F>
void Input::BeginFrame(F&& dispatch) {
    StartFrame();
    std::vector<Event> events;
    events.swap(queue_);
    for (const Event& e : events) {
        Apply(e);
        switch (e.type) {
            case Event::Type::PointerDown: dispatch(PointerEvent::Down, e.pos); break;
            case Event::Type::PointerMove: dispatch(PointerEvent::Move, e.pos); break;
            case Event::Type::PointerUp: dispatch(PointerEvent::Up, e.pos); break;
            default: break;
        }
    }
}

}  // namespace engine
