#pragma once

#include <memory>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"

namespace engine {

// The sound of a tap on any button of its scene, authored once on a scene object rather than
// on every button. It plays through `player`, so the switch that mutes or disables that
// player silences the taps too. The last one enabled is the one heard.
class ButtonSounds : public Component {
  public:
    std::shared_ptr<const AudioClip> tap;
    Ref<AudioSource> player;

    template <class C>
    static void Describe(C& c) {
        c.Field("tap", &ButtonSounds::tap);
        c.Field("player", &ButtonSounds::player);
    }

    void OnEnable() override { engine().Shared<Current>().sounds = Ref<ButtonSounds>(this); }
    void OnDisable() override {
        auto& current = engine().Shared<Current>().sounds;
        if (current.get() == this) current = Ref<ButtonSounds>();
    }

    // A button of the engine was clicked.
    static void Tapped(Engine& engine) {
        ButtonSounds* s = engine.Shared<Current>().sounds.get();
        if (!s || !s->tap) return;
        if (AudioSource* p = s->player.get(); p && p->isActiveAndEnabled()) p->PlayOneShot(s->tap);
    }

  private:
    struct Current {
        Ref<ButtonSounds> sounds;
    };
};

}  // namespace engine
