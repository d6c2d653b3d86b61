#pragma once

#include "engine/Component.h"
#include "engine/Engine.h"
#include "shell/PrefKeys.h"

namespace game {

// Development aid: each time it is enabled, makes `level` the next level to play.
class SetPreferences : public engine::Component {
public:
    int level = 8;

    template <class C>
    static void Describe(C& c) {
        c.Field("level", &SetPreferences::level);
    }
    void OnEnable() override { engine().prefs.SetInt(PrefKeys::FinalLevel, level); }
};

}  // namespace game
