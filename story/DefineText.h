#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Text.h"

namespace game {

// Each time it is enabled, puts `text` into the label (the new-day banner gets its text set
// just before it is shown).
class DefineText : public engine::Component {
public:
    std::string text;
    engine::Ref<engine::Text> textInUI;

    template <class C>
    static void Describe(C& c) {
        c.Field("text", &DefineText::text);
        c.Field("textInUI", &DefineText::textInUI);
    }
    void OnEnable() override {
        if (engine::Text* label = textInUI.get()) label->text = text;
    }
};

}  // namespace game
