#pragma once

#include <array>
#include <string>
#include <utility>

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
    friend constexpr auto EnumNames(Alignment) {
        return std::array{
            std::pair{Alignment::UpperLeft, "UpperLeft"},   std::pair{Alignment::UpperCenter, "UpperCenter"},
            std::pair{Alignment::UpperRight, "UpperRight"}, std::pair{Alignment::MiddleLeft, "MiddleLeft"},
            std::pair{Alignment::MiddleCenter, "MiddleCenter"}, std::pair{Alignment::MiddleRight, "MiddleRight"},
            std::pair{Alignment::LowerLeft, "LowerLeft"},   std::pair{Alignment::LowerCenter, "LowerCenter"},
            std::pair{Alignment::LowerRight, "LowerRight"},
        };
    }

    std::string text;  // UTF-8
    std::string font;  // empty: the game's default font
    float fontSize = 36.0f;  // canvas units
    Color color = Color::black();
    Alignment alignment = Alignment::MiddleCenter;
    bool rightToLeft = true;  // the base direction of the paragraph

    template <class C>
    static void Describe(C& c) {
        UIElement::Describe(c);
        c.Field("text", &Text::text);
        c.Field("font", &Text::font);
        c.Field("fontSize", &Text::fontSize);
        c.Field("color", &Text::color);
        c.Field("alignment", &Text::alignment);
        c.Field("rightToLeft", &Text::rightToLeft);
    }
};

}  // namespace engine
