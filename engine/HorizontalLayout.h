#pragma once

#include "engine/Component.h"

namespace engine {

// Lays its active children out in one row centred on its object, each as wide as its first UI
// element, `spacing` apart (canvas units). Right to left by default: the first child is at
// the right, as a Persian reader expects a list to start. Children added at run time (copies
// of a template) take their place on the next frame.
class HorizontalLayout : public Component {
public:
    float spacing = 20;
    bool rightToLeft = true;

    template <class C>
    static void Describe(C& c) {
        c.Field("spacing", &HorizontalLayout::spacing);
        c.Field("rightToLeft", &HorizontalLayout::rightToLeft);
    }

    void OnEnable() override { Arrange(); }
    void Update() override { Arrange(); }
    void Arrange();
};

}  // namespace engine
