#pragma once

#include "engine/AudioSource.h"
#include "engine/Component.h"

namespace game {

// Plays its own audio source each time it is enabled.
class PlayAudio : public engine::Component {
public:
    void OnEnable() override {
        if (auto* source = GetComponent<engine::AudioSource>()) source->Play();
    }
};

}  // namespace game
