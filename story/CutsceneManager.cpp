/*
 * Closes a cutscene once its dialogue is over. Act waits for the flag that DialogueFinished sets,
 * then returns the camera and interface to the player and clears both characters' animator
 * parameters. The number Act raises in the preferences is the one StartNextCutscene reads.
 */
#include "story/CutsceneManager.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "shell/PrefKeys.h"
#include "story/CharacterBehaviorManager.h"
#include "story/PanZoom.h"

namespace game {

void CutsceneManager::StartCutscene() { StartRoutine(Wait()); }

void CutsceneManager::StartNextCutscene() {
    cutsceneNumber = engine().prefs.GetInt(PrefKeys::NextCutsceneNumber, 0);
    StartRoutine(Wait());
}

engine::Routine CutsceneManager::Wait() {
    co_await engine::WaitForSeconds(1.0);
}

engine::Routine CutsceneManager::Act() {
    engine::Prefs& prefs = engine().prefs;
    // Raised before the wait, so a cutscene cut short during its dialogue still counts.
    prefs.SetInt(PrefKeys::NextCutsceneNumber, prefs.GetInt(PrefKeys::NextCutsceneNumber, 0) + 1);
    // The routine stops with its component, so the condition may read the component itself.
    const CutsceneManager* self = this;
    engine::WaitUntil finished([self] { return self->dialogueisFinised; });
    co_await finished;
    co_await engine::WaitForSeconds(1.0);
    // The animator goes off before the player's panning comes on, so the two do not both move the
    // camera.
    if (engine::Animator* a = isoCamera.get()) a->SetEnabled(false);
    if (PanZoom* p = panZoom.get()) p->SetEnabled(true);
    if (engine::GameObject* g = generalUI.get()) g->SetActive(true);
    co_await engine::WaitForSeconds(1.5);
    if (CharacterBehaviorManager* m = man.get()) m->ResetAnimatorParameters();
    if (CharacterBehaviorManager* w = woman.get()) w->ResetAnimatorParameters();
}

}  // namespace game
