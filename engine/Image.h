#pragma once

#include <array>
#include <string>
#include <utility>

#include "engine/AssetKind.h"
#include "engine/Color.h"
#include "engine/Ref.h"
#include "engine/SpriteMask.h"
#include "engine/UIElement.h"

namespace engine {

// A sprite stretched over the element, tinted by `color`.
class Image : public UIElement {
public:
    // How fillAmount cuts the sprite; None draws it whole.
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };
    friend constexpr auto EnumNames(FillMethod) {
        return std::array{
            std::pair{FillMethod::None, "None"},
            std::pair{FillMethod::Horizontal, "Horizontal"},
            std::pair{FillMethod::Vertical, "Vertical"},
            std::pair{FillMethod::Radial360, "Radial360"},
        };
    }

    std::string sprite;
    Color color = Color::white();
    FillMethod fillMethod = FillMethod::None;
    // 0..1 of the sprite shown: from the left, from the bottom, or clockwise from the top.
    float fillAmount = 1.0f;
    // Whether the image should stop the pointer. The pointer is caught by hit areas only:
    // a builder gives a blocking image one with FitHitArea().
    bool raycastTarget = true;
    // Fit the sprite inside the element keeping its proportions (a picture of any shape in
    // a square slot), instead of stretching it over the element.
    bool preserveAspect = false;
    // The image is not drawn over the rectangles of this mask: a dimming overlay that leaves
    // the board (its mask's cells) as bright as it was.
    Ref<SpriteMask> spareMask;

    template <class C>
    static void Describe(C& c) {
        UIElement::Describe(c);
        c.Field("sprite", &Image::sprite, AssetKind::Sprite);
        c.Field("color", &Image::color);
        c.Field("fillMethod", &Image::fillMethod);
        c.Field("fillAmount", &Image::fillAmount);
        c.Field("raycastTarget", &Image::raycastTarget);
        c.Field("preserveAspect", &Image::preserveAspect);
        c.Field("spareMask", &Image::spareMask);
    }
};

}  // namespace engine
