#pragma once

#include "engine/Component.h"

namespace game {

// Lets the house camera's animator zoom: while the animator is enabled, the scale its state
// keys (x) multiplies the camera's size from when it was enabled (below 1 zooms in). When
// the animator is switched off the camera goes back to that size.
class CameraAnimatorZoom : public engine::Component {
public:
    template <class C>
    static void Describe(C&) {}

    void Update() override;

private:
    bool driving_ = false;
    float baseSize_ = 0;
};

}  // namespace game
