#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
class GameObject;
class Image;
class Text;
struct AudioClip;
struct TextAsset;
}  // namespace engine

namespace game {

class EventManager;
class PanZoom;
class WindowManager;

// The main page's pre-level window: the next level's number, goals and difficulty look, the
// pre-game boosters the player owns (each can be chosen for this level), play and close.
// Play needs a life and loads "Match3" behind the full curtain; it spends nothing itself, the
// level start spends the chosen boosters.
class IntroToMatch3Window : public engine::Component {
  public:
    // The look of one difficulty; `difficultyLevels` is indexed by the level's difficulty.
    struct DifficultyLevels {
        std::string name;
        int baseCoins = 0;  // not used by the window
        int baseStars = 0;  // not used by the window
        std::string IntroWindow;
        std::string CloseButton;
        int ColorR = 255, ColorG = 255, ColorB = 255;  // 0 to 255: the level number's colour

        template <class B>
        static void Describe(B& r) {
            r.Field("name", &DifficultyLevels::name);
            r.Field("baseCoins", &DifficultyLevels::baseCoins);
            r.Field("baseStars", &DifficultyLevels::baseStars);
            r.Field("IntroWindow", &DifficultyLevels::IntroWindow, engine::AssetKind::Sprite);
            r.Field("CloseButton", &DifficultyLevels::CloseButton, engine::AssetKind::Sprite);
            r.Field("ColorR", &DifficultyLevels::ColorR);
            r.Field("ColorG", &DifficultyLevels::ColorG);
            r.Field("ColorB", &DifficultyLevels::ColorB);
        }
    };

    // States played on the animators.
    static constexpr const char* kHalfCurtainReverse = "HalfCurtain-Reverse";
    static constexpr const char* kCloseCurtain = "Close Curtain";
    static constexpr const char* kCloseWindow = "CloseWindow";
    static constexpr const char* kMatch3Scene = "Match3";

    int lastLevelNumber = 0;  // the last level that exists
    engine::Ref<engine::Animator> curtain;  // half curtain over the main page
    std::shared_ptr<const engine::AudioClip> CurtainSound;
    engine::Ref<engine::GameObject> generalUI;
    engine::Ref<engine::GameObject> introUI;  // the window's UI root
    engine::Ref<PanZoom> mainCamera;          // held still while the window is open
    engine::Ref<engine::Text> LevelNumber;    // "FinalLevel"
    engine::Ref<engine::Text> levelNumber;    // takes the difficulty's colour
    engine::Ref<engine::Image> Goal1Sprite, Goal2Sprite;
    engine::Ref<engine::Text> Goal1Counter, Goal2Counter;
    std::vector<std::string> GoalsTypes;  // goal picture by goal kind
    std::shared_ptr<const engine::TextAsset> textFile;  // the level file
    engine::Ref<engine::Animator> curtainFull;  // its object also carries the curtain's audio source
    engine::Ref<WindowManager> windowManager;
    engine::Ref<engine::GameObject> refillLives;
    engine::Ref<EventManager> eventManager;
    engine::Ref<engine::Image> window, closeButton;  // take the difficulty look
    std::vector<DifficultyLevels> difficultyLevels;
    bool enableBoosters = false;
    // Child 0 of a booster button shows the stock badge, child 1 the chosen mark.
    engine::Ref<engine::GameObject> booster1, booster2, booster3;
    engine::Ref<engine::Text> booster1Count, booster2Count, booster3Count;
    engine::Ref<engine::GameObject> noLevel;
    engine::Ref<engine::GameObject> notEnoughStars, taskWindow;

    // State of the shown level and of the buttons, not authored.
    bool TwoGoals = false;
    bool GoingToMatch3 = false;  // set by play until the scene changes
    bool returning = false;      // set while the close animation runs

    template <class C>
    static void Describe(C& c) {
        c.Field("lastLevelNumber", &IntroToMatch3Window::lastLevelNumber);
        c.Field("curtain", &IntroToMatch3Window::curtain);
        c.Field("CurtainSound", &IntroToMatch3Window::CurtainSound);
        c.Field("generalUI", &IntroToMatch3Window::generalUI);
        c.Field("introUI", &IntroToMatch3Window::introUI);
        c.Field("mainCamera", &IntroToMatch3Window::mainCamera);
        c.Field("LevelNumber", &IntroToMatch3Window::LevelNumber);
        c.Field("levelNumber", &IntroToMatch3Window::levelNumber);
        c.Field("Goal1Sprite", &IntroToMatch3Window::Goal1Sprite);
        c.Field("Goal2Sprite", &IntroToMatch3Window::Goal2Sprite);
        c.Field("Goal1Counter", &IntroToMatch3Window::Goal1Counter);
        c.Field("Goal2Counter", &IntroToMatch3Window::Goal2Counter);
        c.Field("GoalsTypes", &IntroToMatch3Window::GoalsTypes, engine::AssetKind::Sprite);
        c.Field("textFile", &IntroToMatch3Window::textFile);
        c.Field("curtainFull", &IntroToMatch3Window::curtainFull);
        c.Field("windowManager", &IntroToMatch3Window::windowManager);
        c.Field("refillLives", &IntroToMatch3Window::refillLives);
        c.Field("eventManager", &IntroToMatch3Window::eventManager);
        c.Field("window", &IntroToMatch3Window::window);
        c.Field("closeButton", &IntroToMatch3Window::closeButton);
        c.Field("difficultyLevels", &IntroToMatch3Window::difficultyLevels);
        c.Field("enableBoosters", &IntroToMatch3Window::enableBoosters);
        c.Field("booster1", &IntroToMatch3Window::booster1);
        c.Field("booster2", &IntroToMatch3Window::booster2);
        c.Field("booster3", &IntroToMatch3Window::booster3);
        c.Field("booster1Count", &IntroToMatch3Window::booster1Count);
        c.Field("booster2Count", &IntroToMatch3Window::booster2Count);
        c.Field("booster3Count", &IntroToMatch3Window::booster3Count);
        c.Field("noLevel", &IntroToMatch3Window::noLevel);
        c.Field("notEnoughStars", &IntroToMatch3Window::notEnoughStars);
        c.Field("taskWindow", &IntroToMatch3Window::taskWindow);
        c.Call("CheckLevelNumberAndShowIntroWindow", &IntroToMatch3Window::CheckLevelNumberAndShowIntroWindow);
        c.Call("LoadLevelProperties", &IntroToMatch3Window::LoadLevelProperties);
        c.Call("ShowBoosters", &IntroToMatch3Window::ShowBoosters);
        c.Call("UseBooster", &IntroToMatch3Window::UseBooster);
        c.Call("GoMatch3", &IntroToMatch3Window::GoMatch3);
        c.Call("ReturnFrom", &IntroToMatch3Window::ReturnFrom);
    }

    // The main page's play button: the window for "FinalLevel", or `noLevel` past the last level.
    void CheckLevelNumberAndShowIntroWindow();
    // Goals and difficulty look of the level's line in `textFile`.
    void LoadLevelProperties(int LevelNumber);
    // Shows the owned pre-game boosters with their stock, none chosen.
    void ShowBoosters();
    // Pre-game booster button `type` (1 to 3): switches its choice for the coming level.
    void UseBooster(int type);
    // The play button: without a life the refill window; otherwise the curtain and "Match3".
    void GoMatch3();
    // The close button.
    void ReturnFrom();

    // Fills the window for "FinalLevel" and clears the choices of the last opening.
    void OnEnable() override;

  private:
    engine::Routine LoadMatch3();
    engine::Routine CloseIntro();
    engine::Ref<engine::GameObject>& BoosterButton(int type);
    engine::Ref<engine::Text>& BoosterCount(int type);
    // Child 0 (the stock badge) shown when not chosen, child 1 (the chosen mark) when chosen.
    void ShowChoice(int type, bool chosen);
};

}  // namespace game
