/*
 * Handles the in-level sound switches, the exit window and the way back to the main page. Exit
 * either leaves directly or stops play and opens the window, and Continue closes it and may give
 * play back. Leaving goes through the LoadMainPage methods, which set loadingMainPage and start a
 * routine ending in Leave, where the curtain closes, a life may be taken and the scene is loaded.
 * The MyGrid in Grid supplies the play state and, through its object, the LevelManager.
 */
#include "shell/Settings.h"

#include "analytics/OGA_Enums.h"
#include "analytics/published/Paired.h"
#include "board/LevelManager.h"
#include "board/MyGrid.h"
#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "shell/PrefKeys.h"

namespace game {

namespace {
void ShowSprite(const engine::Ref<engine::Image>& image, const std::string& sprite) {
    if (engine::Image* i = image.get()) i->sprite = sprite;
}

void PlayState(const engine::Ref<engine::Animator>& animator, const char* state) {
    engine::Animator* a = animator.get();
    if (!a) return;
    // Enabled before playing, so an animator left disabled can run the state.
    a->SetEnabled(true);
    a->Play(state);
}

// The exit window's picture of a goal: shown with the goal's picture while the goal is open.
void ShowGoal(const engine::Ref<engine::Image>& image, const LevelManager& lm, int type, bool open) {
    engine::Image* i = image.get();
    if (!i) return;
    // A type outside GoalsTypes keeps the picture the image already has; the object is still shown
    // or hidden.
    if (type >= 0 && static_cast<std::size_t>(type) < lm.GoalsTypes.size()) i->sprite = lm.GoalsTypes[type];
    i->gameObject().SetActive(open);
}
}  // namespace

// The music source is the AudioSource on this component's own object; callers handle null.
engine::AudioSource* Settings::musicPlayer() const {
    return GetComponent<engine::AudioSource>();
}

LevelManager* Settings::levelManager() const {
    MyGrid* g = Grid.get();
    return g ? g->GetComponent<LevelManager>() : nullptr;
}

void Settings::SetEffectPlayers(bool enabled) {
    for (const auto& player : EffectPlayers)
        if (engine::AudioSource* p = player.get()) p->SetEnabled(enabled);
}

void Settings::Start() {
    engine::Prefs& prefs = engine().prefs;
    // MusicState and AudioEffectsState change here only on a stored 0, and later switches trust
    // them rather than reading the preferences.
    if (prefs.GetInt(PrefKeys::Music, PrefKeys::kDefaultSwitch) == 0) {
        if (engine::AudioSource* music = musicPlayer()) music->Stop();
        ShowSprite(MusicInQuickButtons, MusicOff);
        MusicState = false;
    }
    if (prefs.GetInt(PrefKeys::AudioEffects, PrefKeys::kDefaultSwitch) == 0) {
        SetEffectPlayers(false);
        ShowSprite(AudioEffectsInQuickButtons, AudioEffectsOff);
        AudioEffectsState = false;
    }
}

void Settings::Update() {
    if (!engine().input.GetKeyDown(engine::Back)) return;
    const engine::GameObject* window = exitWindow.get();
    // Tested before the backdrop: if both are active, back still closes the exit window, while
    // another window's backdrop swallows the key.
    if (window && window->activeInHierarchy()) {
        Continue();
        return;
    }
    const engine::GameObject* backdrop = windowBackdrop.get();
    if (backdrop && backdrop->activeInHierarchy()) return;
    Exit();
}

void Settings::SwitchMusic() {
    const bool wasOn = MusicState;
    MusicState = !MusicState;
    engine::AudioSource* music = musicPlayer();
    if (wasOn) {
        ShowSprite(MusicInQuickButtons, MusicOff);
        if (music) music->Pause();
        engine().prefs.SetInt(PrefKeys::Music, 0);
    } else {
        ShowSprite(MusicInQuickButtons, MusicOn);
        if (music) music->Play();
        engine().prefs.SetInt(PrefKeys::Music, 1);
    }
}

void Settings::SwitchAudioEffects() {
    const bool wasOn = AudioEffectsState;
    AudioEffectsState = !AudioEffectsState;
    ShowSprite(AudioEffectsInQuickButtons, wasOn ? AudioEffectsOff : AudioEffectsOn);
    SetEffectPlayers(!wasOn);
    engine().prefs.SetInt(PrefKeys::AudioEffects, wasOn ? 0 : 1);
}

void Settings::Exit() {
    MyGrid* g = Grid.get();
    // Once the level is being left, the exit window has nothing left to offer.
    if (!g || loadingMainPage) return;
    // With PlayerPlayed unset the level is left without asking, and no life is taken.
    if (!g->PlayerPlayed) {
        LoadMainPageWithoutDelay(false);
        return;
    }
    g->GamePlayEnable = false;
    if (LevelManager* lm = levelManager()) {
        ShowGoal(Goal1InExitWindow, *lm, lm->Goal1Type, !lm->IsGoal1Complete);
        // The second goal's picture also needs TwoGoals, so a one-goal level hides it.
        ShowGoal(Goal2InExitWindow, *lm, lm->Goal2Type, lm->TwoGoals && !lm->IsGoal2Complete);
    }
    PlayState(Canvas, kExitIn);
}

void Settings::Continue() {
    PlayState(Canvas, kExitOut);
    MyGrid* g = Grid.get();
    if (!g) return;
    // A fill, a loss or a win that came while the window was up keeps input as it left it.
    const LevelManager* lm = levelManager();
    // Without a LevelManager the level counts as not over, and only a running fill holds play
    // back.
    const bool over = lm && (lm->lose || lm->AllGoalsComplete());
    if (!g->isFilling && !over) g->GamePlayEnable = true;
}

void Settings::LoadMainPage() {
    LoadMainPageWithDelay(true);
}

void Settings::LoadMainPageWithDelay(bool decreaseLive) {
    if (loadingMainPage) return;
    // Set before the routine starts, so a second request during the delay or the curtain is
    // dropped and cannot take a second life.
    loadingMainPage = true;
    StartRoutine(LeaveAfterDelay(decreaseLive));
}

void Settings::LoadMainPageWithoutDelay(bool decreaseLive) {
    if (loadingMainPage) return;
    loadingMainPage = true;
    StartRoutine(Leave(decreaseLive));
}

engine::Routine Settings::LeaveAfterDelay(bool decreaseLive) {
    co_await engine::WaitForSeconds(kDelayBeforeLeaving);
    co_await Leave(decreaseLive);
}

engine::Routine Settings::Leave(bool decreaseLive) {
    engine::Engine& e = engine();
    e.prefs.SetInt(PrefKeys::ShowFullCurtain, 1);
    if (engine::Animator* curtain = Curtain.get()) {
        curtain->gameObject().SetActive(true);
        curtain->Play(kCloseCurtain);
        if (auto* audio = curtain->GetComponent<engine::AudioSource>()) {
            audio->SetEnabled(true);
            audio->Play();
        }
    }
    if (decreaseLive) {
        // A missing key reads as 5, so 4 is stored; with 3 stored, 2 is written and reported as
        // the balance.
        const int lives = e.prefs.GetInt(PrefKeys::currentLives, PrefKeys::kDefaultLives);
        // No life left: nothing to take and nothing to report.
        if (lives > 0) {
            e.prefs.SetInt(PrefKeys::currentLives, lives - 1);
            published::Paired::Resource(e, OrvoGameAnalytics::ResourceFlowType::Sink, "Live", 1,
                                        static_cast<float>(lives - 1), "Lose", "Lose In Level");
        }
    }
    // The life is stored before this wait, which runs even when no curtain is assigned.
    co_await engine::WaitForSeconds(kCurtainTime);
    engine().LoadScene(kMainPage);
}

void Settings::DeactiveBlackPageForInGameBoosters() {
    MyGrid* g = Grid.get();
    // While the grid's glove is set the page stays up; without a grid it is hidden.
    if (g && g->glove) return;
    if (engine::GameObject* page = blackPageForBoosters.get()) page->SetActive(false);
}

}  // namespace game
