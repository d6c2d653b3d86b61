/*
 * Shows and hides windows, switching the house camera's PanZoom off on opening and back on once a
 * closed window has gone, unless a cutscene is under way.
 */
#include "story/WindowManager.h"

#include "engine/Animator.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TimelinePlayer.h"
#include "story/PanZoom.h"
#include "story/SFXManager.h"

namespace game {

void WindowManager::OpenWindow(engine::GameObject& window) {
    window.SetActive(true);
    SFXManager::PlaySFX(engine(), panelIn);
    if (PanZoom* cam = EnvironmentCamera.get()) cam->SetEnabled(false);
}

void WindowManager::CloseWindow(engine::GameObject& window) {
    if (auto* animator = window.GetComponent<engine::Animator>()) animator->Play("CloseWindow");
    SFXManager::PlaySFX(engine(), panelOut);
    // The delayed hiding runs as this component's routine, and it holds a Ref because the window
    // may be destroyed during the wait.
    if (gameObject().activeInHierarchy()) StartRoutine(Close(engine::Ref<engine::GameObject>(&window)));
}

engine::Routine WindowManager::Close(engine::Ref<engine::GameObject> window) {
    co_await engine::WaitForSeconds(1.0);
    if (engine::GameObject* w = window.get()) w->SetActive(false);
    const engine::TimelinePlayer* timeline = cutsceneManager.get();
    // Anything but Stopped counts as playing, so a paused timeline keeps the camera locked too.
    const bool playing = timeline && timeline->state() != engine::TimelinePlayer::State::Stopped;
    if (!playing)
        if (PanZoom* cam = EnvironmentCamera.get()) cam->SetEnabled(true);
}

}  // namespace game
