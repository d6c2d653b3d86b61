#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class CharacterBehaviorManager;

// Before-script: the woman is asleep and wakes up.
class CS0073_Before : public engine::Component {
public:
    engine::Ref<CharacterBehaviorManager> woman;

    template <class C>
    static void Describe(C& c) {
        c.Field("woman", &CS0073_Before::woman);
    }
    void Start() override;
};

}  // namespace game
