#pragma once

#include "engine/Component.h"

namespace game {

// Restores the house from the stored states when the main page opens: every renovatable
// object active in the scene is put as its stored state shows it, without animations or sounds.
class AllObjectsStates : public engine::Component {
public:
    void OnEnable() override;
};

}  // namespace game
