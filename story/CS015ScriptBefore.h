#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class ObjectManager;

// Before-script: the television goes to its state 2.
class CS015ScriptBefore : public engine::Component {
public:
    engine::Ref<ObjectManager> TV1;

    template <class C>
    static void Describe(C& c) {
        c.Field("TV1", &CS015ScriptBefore::TV1);
    }
    void Start() override;
};

}  // namespace game
