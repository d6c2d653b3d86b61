#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class CharacterBehaviorManager;

// Before-script: the man stands looking the room over ("LookingInSettingMode").
class CS002ScriptBefore : public engine::Component {
public:
    engine::Ref<CharacterBehaviorManager> man;

    template <class C>
    static void Describe(C& c) {
        c.Field("man", &CS002ScriptBefore::man);
    }
    void Start() override;
};

}  // namespace game
