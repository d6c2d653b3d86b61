#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/UIElement.h"

namespace engine {

// A sprite stretched over the element, tinted by `color`.
class Image : public UIElement {
public:
    // How fillAmount cuts the sprite; None draws it whole.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    std::string sprite;
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::None;
    // 0..1 of the sprite shown: from the left, from the bottom, or clockwise from the top.
    float fillAmount = 1.0f;
    // Whether the image should stop the pointer. The pointer is caught by hit areas only:
    // a builder gives a blocking image one with FitHitArea().
    bool raycastTarget = true;
};

}  // namespace engine
