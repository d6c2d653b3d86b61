#pragma once

#include <string>

#include "engine/Color.h"
#include "engine/UIElement.h"

namespace engine {

// A text label. The text is kept in logical order, as written; the desktop breaks it into
// lines within the element and shapes and orders each line (Persian right to left).
class Text : public UIElement {
public:
    enum class Alignment {
        UpperLeft, UpperCenter, UpperRight,
        MiddleLeft, MiddleCenter, MiddleRight,
        LowerLeft, LowerCenter, LowerRight,
    };

    std::string text;  // UTF-8
    std::string font;  // empty: the game's default font
    float fontSize = 36.0f;  // canvas units
    Color color = Color::black();
    Alignment alignment = Alignment::MiddleCenter;
    bool rightToLeft = true;  // the base direction of the paragraph
};

}  // namespace engine
