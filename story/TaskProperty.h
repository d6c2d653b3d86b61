#pragma once

#include <string>

#include "engine/AssetKind.h"

namespace game {

// One renovation task of the story, in story order.
struct TaskProperty {
    bool enabled = false;  // may be offered; adjusted in memory when the window fills
    std::string title;     // right-to-left text
    std::string icon;      // sprite
    int star = 1;          // cost in stars
    // How many of the following tasks are offered beside this one while it is the current one.
    int mobileItems = 0;

    template <class B>
    static void Describe(B& r) {
        r.Field("enabled", &TaskProperty::enabled);
        r.Field("title", &TaskProperty::title);
        r.Field("icon", &TaskProperty::icon, engine::AssetKind::Sprite);
        r.Field("star", &TaskProperty::star);
        r.Field("mobileItems", &TaskProperty::mobileItems);
    }
};

}  // namespace game
