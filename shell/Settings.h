#pragma once

#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class AudioSource;
class GameObject;
class Image;
}  // namespace engine

namespace game {

class LevelManager;
class MyGrid;

// The in-level settings panel of the "Match3" scene: the music and sound-effect quick
// buttons, and every way out of the level. Leaving closes the curtain and loads "MainPage";
// giving up a level in progress costs a life. Only one way out is ever taken per scene, so a
// win and a press of the exit button cannot both leave, nor take a life twice.
//
// The music is the audio source on the panel's own object. The goals shown in the exit window
// come from the LevelManager on the board's object.
//
// Choices where the rules leave room:
//  - Leaving with no life left takes none and reports nothing: lives never go below 0.
//  - Exit does nothing once the level is being left.
//  - Continue reopens input only when the board would have it open: not while it fills, nor
//    once the level is lost or won behind the exit window.
//  - The exit window shows the picture of every goal still open (and hides the others), so a
//    picture hidden once does not stay hidden for a goal that is open again after a rebuild.
//  - The back key (Escape on the desktop) is the exit button: Exit(), or Continue() while the
//    exit window shows. It does nothing while another window holds the screen behind its
//    backdrop (the win, out-of-moves and buy windows), as the button cannot be reached then.
class Settings : public engine::Component {
  public:
    static constexpr const char* kMainPage = "MainPage";
    static constexpr const char* kExitIn = "Canvas-ExitIn";
    static constexpr const char* kExitOut = "Canvas-Exit-Out";
    static constexpr const char* kCloseCurtain = "Close Curtain";
    // Seconds of game time: from the confirmation to the curtain, and from the curtain to the
    // load of the main page.
    static constexpr double kDelayBeforeLeaving = 1.5;
    static constexpr double kCurtainTime = 2.0;

    // Editor fields, in declared order.
    engine::Ref<engine::Image> MusicInQuickButtons;
    std::string MusicOn, MusicOff;
    engine::Ref<engine::Image> AudioEffectsInQuickButtons;
    std::string AudioEffectsOn, AudioEffectsOff;
    std::vector<engine::Ref<engine::AudioSource>> EffectPlayers;
    engine::Ref<MyGrid> Grid;
    engine::Ref<engine::Animator> Canvas;
    engine::Ref<engine::Image> Goal1InExitWindow, Goal2InExitWindow;
    engine::Ref<engine::Animator> Curtain;  // its object also carries the curtain's audio source
    bool MusicState = true;
    bool AudioEffectsState = true;
    bool loadingMainPage = false;
    engine::Ref<engine::GameObject> blackPageForBoosters;
    // For the back key: the exit window, and the backdrop that every level window shows.
    engine::Ref<engine::GameObject> exitWindow, windowBackdrop;

    template <class C>
    static void Describe(C& c) {
        c.Field("MusicInQuickButtons", &Settings::MusicInQuickButtons);
        c.Field("MusicOn", &Settings::MusicOn, engine::AssetKind::Sprite);
        c.Field("MusicOff", &Settings::MusicOff, engine::AssetKind::Sprite);
        c.Field("AudioEffectsInQuickButtons", &Settings::AudioEffectsInQuickButtons);
        c.Field("AudioEffectsOn", &Settings::AudioEffectsOn, engine::AssetKind::Sprite);
        c.Field("AudioEffectsOff", &Settings::AudioEffectsOff, engine::AssetKind::Sprite);
        c.Field("EffectPlayers", &Settings::EffectPlayers);
        c.Field("Grid", &Settings::Grid);
        c.Field("Canvas", &Settings::Canvas);
        c.Field("Goal1InExitWindow", &Settings::Goal1InExitWindow);
        c.Field("Goal2InExitWindow", &Settings::Goal2InExitWindow);
        c.Field("Curtain", &Settings::Curtain);
        c.Field("MusicState", &Settings::MusicState);
        c.Field("AudioEffectsState", &Settings::AudioEffectsState);
        c.Field("loadingMainPage", &Settings::loadingMainPage);
        c.Field("blackPageForBoosters", &Settings::blackPageForBoosters);
        c.Field("exitWindow", &Settings::exitWindow);
        c.Field("windowBackdrop", &Settings::windowBackdrop);
        c.Call("SwitchMusic", &Settings::SwitchMusic);
        c.Call("SwitchAudioEffects", &Settings::SwitchAudioEffects);
        c.Call("Exit", &Settings::Exit);
        c.Call("Continue", &Settings::Continue);
        c.Call("LoadMainPage", &Settings::LoadMainPage);
        c.Call("DeactiveBlackPageForInGameBoosters", &Settings::DeactiveBlackPageForInGameBoosters);
        c.Call("LoadMainPageWithDelay", &Settings::LoadMainPageWithDelay);
        c.Call("LoadMainPageWithoutDelay", &Settings::LoadMainPageWithoutDelay);
    }

    // The switches follow the stored choices.
    void Start() override;
    // The back key.
    void Update() override;

    void SwitchMusic();
    void SwitchAudioEffects();
    // Before the first move: leave at once, free. After it: the exit window with the open goals.
    void Exit();
    void Continue();
    // The exit window's confirmation: leave after the window, losing a life.
    void LoadMainPage();
    void LoadMainPageWithDelay(bool decreaseLive);
    void LoadMainPageWithoutDelay(bool decreaseLive);
    void DeactiveBlackPageForInGameBoosters();

    engine::Routine LeaveAfterDelay(bool decreaseLive);
    // Curtain, the life, then "MainPage".
    engine::Routine Leave(bool decreaseLive);

    engine::AudioSource* musicPlayer() const;

  private:
    LevelManager* levelManager() const;
    void SetEffectPlayers(bool enabled);
};

}  // namespace game
