/*
 * Collects input as a queue of events and turns it into the per-frame state the queries read. The
 * feeding methods only append to the queue. At the start of a frame StartFrame first clears what
 * belonged to the last one, then Apply folds in the events in the order they came. Down and up
 * marks last one frame, while held keys, the held pointer and live touches carry over until an
 * event ends them.
 */
#include "engine/Input.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace engine {

void Input::PressPointer(glm::vec2 s) { queue_.push_back({Event::Type::PointerDown, s}); }
void Input::MovePointer(glm::vec2 s) { queue_.push_back({Event::Type::PointerMove, s}); }
void Input::ReleasePointer(glm::vec2 s) { queue_.push_back({Event::Type::PointerUp, s}); }
void Input::BeginTouch(int id, glm::vec2 s) { queue_.push_back({Event::Type::TouchBegin, s, id}); }
void Input::MoveTouch(int id, glm::vec2 s) { queue_.push_back({Event::Type::TouchMove, s, id}); }
void Input::EndTouch(int id, glm::vec2 s, bool canceled) {
    queue_.push_back({canceled ? Event::Type::TouchCancel : Event::Type::TouchEnd, s, id});
}
void Input::PressKey(KeyCode k) { queue_.push_back({Event::Type::KeyDown, {}, 0, k}); }
void Input::ReleaseKey(KeyCode k) { queue_.push_back({Event::Type::KeyUp, {}, 0, k}); }
void Input::AddScroll(float amount) { queue_.push_back({Event::Type::Scroll, {}, 0, KeyCode::None, amount}); }

void Input::SetPressed(GameObject* o) { pressed_ = Ref<GameObject>(o); }
void Input::SetHovered(GameObject* o) { hovered_ = Ref<GameObject>(o); }

float Input::GetAxis(std::string_view axis) const { return axis == "Mouse ScrollWheel" ? scroll_ : 0.0f; }

bool Input::anyKey() const {
    return pointerHeld_ || !touches_.empty() || keysHeld_ > 0;
}

// keysChanged_ counts releases as well as presses, so it only decides whether the key array is
// worth scanning; the scan then tells a press from a release.
bool Input::anyKeyDown() const {
    bool touchBegan = std::any_of(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Began; });
    return pointerDownThisFrame_ || touchBegan ||
           (keysChanged_ > 0 && std::any_of(keysDown_.begin(), keysDown_.end(), [](bool b) { return b; }));
}

// Has to run before the frame's events are applied, or it would wipe their marks.
void Input::StartFrame() {
    pointerDownThisFrame_ = false;
    pointerUpThisFrame_ = false;
    if (keysChanged_ > 0) {
        keysDown_.fill(false);
        keysUp_.fill(false);
        keysChanged_ = 0;
    }
    scroll_ = 0;
    // Touches that ended last frame are gone; the rest stand still until they move.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
}

void Input::Apply(const Event& e) {
    auto find = [this](int id) -> Touch* {
        for (Touch& t : touches_)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    switch (e.type) {
        case Event::Type::PointerDown:
            pointer_ = e.pos;
            pointerHeld_ = true;
            pointerDownThisFrame_ = true;
            break;
        case Event::Type::PointerMove: pointer_ = e.pos; break;
        case Event::Type::PointerUp:
            pointer_ = e.pos;
            pointerHeld_ = false;
            pointerUpThisFrame_ = true;
            break;
        case Event::Type::TouchBegin:
            // A begin for an id still in the list restarts that touch in place, so no id is listed
            // twice.
            if (Touch* t = find(e.id)) {
                *t = Touch{e.id, e.pos, {0, 0}, TouchPhase::Began};
            } else {
                touches_.push_back(Touch{e.id, e.pos, {0, 0}, TouchPhase::Began});
            }
            break;
        case Event::Type::TouchMove:
            if (Touch* t = find(e.id)) {
                // Moves within one frame add up: from x 10 to 14 and then to 19 gives 4 + 5 = 9.
                t->deltaPosition += e.pos - t->position;
                t->position = e.pos;
                // A touch that began this frame stays Began even when it moves, so anyKeyDown
                // still sees it.
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        case Event::Type::TouchEnd:
        case Event::Type::TouchCancel:
            if (Touch* t = find(e.id)) {
                t->deltaPosition += e.pos - t->position;
                t->position = e.pos;
                // The ended touch stays listed for this frame so its phase can be read; the next
                // StartFrame removes it.
                t->phase = e.type == Event::Type::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        case Event::Type::KeyDown:
            // Only a change from up to down counts, so a repeated KeyDown neither marks a new
            // press nor raises keysHeld_ twice.
            if (!keys_[Index(e.key)]) {
                keysDown_[Index(e.key)] = true;
                ++keysChanged_;
                ++keysHeld_;
            }
            keys_[Index(e.key)] = true;
            break;
        case Event::Type::KeyUp:
            // A release of a key that is not held is ignored, which keeps keysHeld_ from falling
            // below zero.
            if (keys_[Index(e.key)]) {
                keysUp_[Index(e.key)] = true;
                ++keysChanged_;
                --keysHeld_;
            }
            keys_[Index(e.key)] = false;
            break;
        case Event::Type::Scroll: scroll_ += e.amount; break;
    }
}

}  // namespace engine
