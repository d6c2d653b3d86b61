/*
 * Plays sound effects through one audio source per engine. Start puts its own source and itself
 * into the shared record, replacing those of an earlier manager, and PlaySFX and the delayed Play
 * read the record from there.
 */
#include "story/SFXManager.h"

#include "engine/AudioSource.h"
#include "engine/Engine.h"

namespace game {

SFXManager::Shared& SFXManager::SharedOf(engine::Engine& engine) { return engine.Shared<Shared>(); }

void SFXManager::Start() {
    Shared& s = SharedOf(engine());
    s.player = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
    s.manager = engine::Ref<SFXManager>(this);
}

void SFXManager::PlaySFX(engine::Engine& engine, const std::shared_ptr<const engine::AudioClip>& type) {
    if (!type) return;
    if (engine::AudioSource* player = SharedOf(engine).player.get()) player->PlayOneShot(type);
}

void SFXManager::SetDelay(engine::Engine& engine, float seconds) { SharedOf(engine).delay = seconds; }

void SFXManager::PlayWithDelay(std::shared_ptr<const engine::AudioClip> type) {
    // With the object inactive no routine is started and the sound is dropped.
    if (!gameObject().activeInHierarchy()) return;
    StartRoutine(Play(std::move(type)));
}

// The clip is taken by value so that the routine holds it through the wait.
engine::Routine SFXManager::Play(std::shared_ptr<const engine::AudioClip> type) {
    engine::Engine& e = engine();
    co_await engine::WaitForSeconds(SharedOf(e).delay);
    PlaySFX(e, type);
}

}  // namespace game
