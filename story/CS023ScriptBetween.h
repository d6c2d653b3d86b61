#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class CharacterBehaviorManager;

// Called by the timeline (CharactersEating): the man and the woman sit down to eat at the
// given spots.
class CS023ScriptBetween : public engine::Component {
public:
    engine::Ref<CharacterBehaviorManager> man;
    engine::Ref<engine::GameObject> manPosition;
    engine::Ref<CharacterBehaviorManager> woman;
    engine::Ref<engine::GameObject> womanPosition;

    template <class C>
    static void Describe(C& c) {
        c.Field("man", &CS023ScriptBetween::man);
        c.Field("manPosition", &CS023ScriptBetween::manPosition);
        c.Field("woman", &CS023ScriptBetween::woman);
        c.Field("womanPosition", &CS023ScriptBetween::womanPosition);
        c.Call("CharactersEating", &CS023ScriptBetween::CharactersEating);
    }
    void CharactersEating();
};

}  // namespace game
