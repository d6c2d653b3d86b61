#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

// The in-game booster buttons of the level. Button i is booster kind i + 1; its first child
// holds, in its own first child, the count label.
class BoosterManager : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> boosters;
    std::vector<int> boostersOpeningLevel;  // first level at which button i is offered

    template <class C>
    static void Describe(C& c) {
        c.Field("boosters", &BoosterManager::boosters);
        c.Field("boostersOpeningLevel", &BoosterManager::boostersOpeningLevel);
    }

    // Shows the buttons unlocked at `levelNumber` with their stock ("+" when there is none)
    // and hides the others.
    void OpenBooster(int levelNumber);
};

}  // namespace game
