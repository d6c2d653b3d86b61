#pragma once

#include "engine/Component.h"

namespace game {

// The level tutorials: each child is the tutorial of the level its name gives in decimal.
// In a level every tutorial plays each time its level is played; on the main page each plays
// once per level number.
class EventManager : public engine::Component {
  public:
    bool forMainScene = false;

    template <class C>
    static void Describe(C& c) {
        c.Field("forMainScene", &EventManager::forMainScene);
    }

    // Starts the tutorial of `levelNumber`, if there is one.
    void RunEvent(int levelNumber);
};

}  // namespace game
