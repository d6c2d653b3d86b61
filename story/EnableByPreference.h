#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"

namespace game {

// On its first frame: hides its object when the preference key is absent or holds 0.
class EnableByPreference : public engine::Component {
public:
    std::string preferenceName;

    template <class C>
    static void Describe(C& c) {
        c.Field("preferenceName", &EnableByPreference::preferenceName);
    }
    void Start() override {
        if (engine().prefs.GetInt(preferenceName, 0) == 0) gameObject().SetActive(false);
    }
};

}  // namespace game
