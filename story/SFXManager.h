#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioSource;
struct AudioClip;
class Engine;
}  // namespace engine

namespace game {

// The shared sound-effect player. On its first frame it makes its own audio source the one
// every scene plays effects through; PlaySFX needs no instance. The player and the delay are
// shared per engine (one game), not per process.
class SFXManager : public engine::Component {
public:
    struct Shared {
        engine::Ref<engine::AudioSource> player;
        engine::Ref<SFXManager> manager;
        float delay = 0;
    };

    void Start() override;

    // Plays `type` once on the shared player; overlapping sounds are allowed. Nothing
    // happens before a manager has claimed the player.
    static void PlaySFX(engine::Engine& engine, const std::shared_ptr<const engine::AudioClip>& type);
    static void SetDelay(engine::Engine& engine, float seconds);
    // Waits the shared delay (game time), then plays `type` once on the shared player.
    void PlayWithDelay(std::shared_ptr<const engine::AudioClip> type);
    engine::Routine Play(std::shared_ptr<const engine::AudioClip> type);

    static Shared& SharedOf(engine::Engine& engine);
};

}  // namespace game
