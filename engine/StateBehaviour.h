#pragma once

#include "engine/Ref.h"

namespace engine {

class Animator;

// A behaviour placed on a state of an animation controller in content. The controller is
// shared by every animator that plays it, and so is the behaviour: it keeps no per-object
// state and acts on the animator it is called with.
class StateBehaviour : public Object {
public:
    ~StateBehaviour() override = default;
    // The animator has just entered the state.
    virtual void OnStateEnter(Animator& /*animator*/) {}
    // The animator is leaving the state (for another, or played again from its start).
    virtual void OnStateExit(Animator& /*animator*/) {}
};

}  // namespace engine
