#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class AudioSource;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {

class MyGrid;
class Settings;

// On the board's overlay while an in-game booster is armed: once the booster has been used
// (the board is idle again) it asks the settings panel to hide the overlay, which stays up
// while the free swap is pending; plays the kind's sound of use, shows the armed kind's
// description and has its button pulse.
class BoosterOverlay : public engine::Component {
  public:
    engine::Ref<MyGrid> grid;
    engine::Ref<Settings> settings;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::AudioSource> audio;
    std::vector<std::string> descriptions;  // by kind - 1
    std::vector<std::shared_ptr<const engine::AudioClip>> useSounds;
    std::vector<engine::Ref<engine::Animator>> buttons;  // by kind - 1
    std::string armedState = "Armed", idleState = "Idle";

    template <class C>
    static void Describe(C& c) {
        c.Field("grid", &BoosterOverlay::grid);
        c.Field("settings", &BoosterOverlay::settings);
        c.Field("description", &BoosterOverlay::description);
        c.Field("audio", &BoosterOverlay::audio);
        c.Field("descriptions", &BoosterOverlay::descriptions);
        c.Field("useSounds", &BoosterOverlay::useSounds);
        c.Field("buttons", &BoosterOverlay::buttons);
        c.Field("armedState", &BoosterOverlay::armedState);
        c.Field("idleState", &BoosterOverlay::idleState);
    }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

  private:
    void ShowArmed(int kind);
    int armed_ = 0;
};

}  // namespace game
