#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

namespace game {

class MyGrid;

// The level's bar of in-game booster buttons (button i is kind i + 1): a button arms its kind
// on the board and, once armed, plays the arming sound.
class BoosterBar : public engine::Component {
  public:
    engine::Ref<MyGrid> grid;
    engine::Ref<engine::AudioSource> audio;
    std::shared_ptr<const engine::AudioClip> armSound;

    template <class C>
    static void Describe(C& c) {
        c.Field("grid", &BoosterBar::grid);
        c.Field("audio", &BoosterBar::audio);
        c.Field("armSound", &BoosterBar::armSound);
        c.Call("Arm", &BoosterBar::Arm);
    }

    void Arm(int kind);

    // A player switched off by the sound-effects switch stays silent.
    static void PlayOn(engine::AudioSource* source, const std::shared_ptr<const engine::AudioClip>& clip);
};

}  // namespace game
