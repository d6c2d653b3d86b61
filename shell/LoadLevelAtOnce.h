#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// The main page's stand-in until the house and the pre-level window exist: on its first
// frame it loads the level scene, as the pre-level window's play button would, so a won level
// leads to the next one and a level left through the settings panel starts over.
class LoadLevelAtOnce : public engine::Component {
  public:
    std::string sceneName = "Match3";

    template <class C>
    static void Describe(C& c) {
        c.Field("sceneName", &LoadLevelAtOnce::sceneName);
    }

    void Start() override;
};

}  // namespace game
