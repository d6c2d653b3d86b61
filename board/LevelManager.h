#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Image;
class Text;
struct AudioClip;
}  // namespace engine

namespace game {

class MyGrid;
class NumberCounter;
class Settings;

// Runs one level on the board's scene object: it owns what the level line says about the
// level (moves, goals, difficulty, colours), enables the board when the level starts, counts
// moves and goals, shows the win and out-of-moves windows through the "Canvas" object's
// animator, sells five moves for coins and writes the result into the preference store.
//
// Choices where the rules leave room:
//  - SaveProgress pays once per level: a second press of the win window's button pays nothing.
//  - A goal bar icon or out-of-moves icon that a level does not use is hidden, not destroyed,
//    so a board rebuilt for another level shows it again.
//  - The board's own audio player, which the sound-effects switch turns off, is turned on
//    again 3 s into the level and for the lose sound only while the switch is on.
class LevelManager : public engine::Component {
  public:
    // The goal kinds (and goal codes of the level file); 0 to 4 are also the five colours.
    enum class Types {
        Yellow = 0,
        Red = 1,
        Pink = 2,
        Green = 3,
        Blue = 4,
        Rocket = 5,
        Bomb = 6,
        PaperPlane = 7,
        Lighting = 8,
        Bubble = 9,
        Stone = 10,
        RiceBread = 11,
        Walnut = 12,
        Khamehi = 13,
        Firuzeh = 14,
        Zulbia = 15,
        Cookie = 16,
        Zaban = 17,
        Gaz = 18,
        Tea = 19,
        Karehi = 20,
    };

    // --- Editor fields -------------------------------------------------------------------
    bool usePreferenceStore = false;  // take the level number from "FinalLevel"
    bool playNextLevel = false;       // after a win, replay the scene for the next level
    std::vector<int> requiredCoinsList;  // price of the 1st, 2nd, ... purchase of five moves
    std::vector<std::string> GoalsTypes;  // the icon sprite of each goal kind, by Types value
    engine::Ref<engine::Text> LevelNumberShower, MoveCounter, Goal1Counter, Goal2Counter, CoinsTotal, StarTotal,
        RequiredCoinsForThisPurchase;
    // Goal icons of the goal bar (each with a child "Tick") and of the out-of-moves window.
    engine::Ref<engine::Image> Goal1Sprite, Goal2Sprite, Goal1InOutOfMove, Goal2InOutOfMove, Coin;
    engine::Ref<NumberCounter> Counter1, Counter2, Counter3;  // the win's reward lines
    engine::Ref<engine::GameObject> OutOfMove, BlackPage, OutOfCoin, quickButtonsClose, MatchAudios;
    engine::Ref<Settings> settings;
    std::shared_ptr<const engine::AudioClip> loseSound;

    // With levelNumber, the level played when the preference store is not used.
    template <class C>
    static void Describe(C& c) {
        c.Field("usePreferenceStore", &LevelManager::usePreferenceStore);
        c.Field("playNextLevel", &LevelManager::playNextLevel);
        c.Field("levelNumber", &LevelManager::levelNumber);
        c.Field("requiredCoinsList", &LevelManager::requiredCoinsList);
        c.Field("GoalsTypes", &LevelManager::GoalsTypes, engine::AssetKind::Sprite);
        c.Field("LevelNumberShower", &LevelManager::LevelNumberShower);
        c.Field("MoveCounter", &LevelManager::MoveCounter);
        c.Field("Goal1Counter", &LevelManager::Goal1Counter);
        c.Field("Goal2Counter", &LevelManager::Goal2Counter);
        c.Field("CoinsTotal", &LevelManager::CoinsTotal);
        c.Field("StarTotal", &LevelManager::StarTotal);
        c.Field("RequiredCoinsForThisPurchase", &LevelManager::RequiredCoinsForThisPurchase);
        c.Field("Goal1Sprite", &LevelManager::Goal1Sprite);
        c.Field("Goal2Sprite", &LevelManager::Goal2Sprite);
        c.Field("Goal1InOutOfMove", &LevelManager::Goal1InOutOfMove);
        c.Field("Goal2InOutOfMove", &LevelManager::Goal2InOutOfMove);
        c.Field("Coin", &LevelManager::Coin);
        c.Field("Counter1", &LevelManager::Counter1);
        c.Field("Counter2", &LevelManager::Counter2);
        c.Field("Counter3", &LevelManager::Counter3);
        c.Field("OutOfMove", &LevelManager::OutOfMove);
        c.Field("BlackPage", &LevelManager::BlackPage);
        c.Field("OutOfCoin", &LevelManager::OutOfCoin);
        c.Field("quickButtonsClose", &LevelManager::quickButtonsClose);
        c.Field("MatchAudios", &LevelManager::MatchAudios);
        c.Field("settings", &LevelManager::settings);
        c.Field("loseSound", &LevelManager::loseSound);
        c.Call("SaveProgress", &LevelManager::SaveProgress);
        c.Call("ConvertCoinToMove", &LevelManager::ConvertCoinToMove);
        c.Call("SendLoseLevelEvent", &LevelManager::SendLoseLevelEvent);
        c.Call("LoadLevelComplete", &LevelManager::LoadLevelComplete);
    }

    // --- From the level file ----------------------------------------------------------------
    int levelNumber = 0;
    int moveNumber = 0;
    bool TwoGoals = false;
    int Goal1Type = 0;
    int Goal1Number = 0;
    int Goal2Type = 0;
    int Goal2Number = 0;
    int difficulty = 0;
    std::vector<int> availableNormalPieces{0, 1, 2, 3, 4};

    // --- State ------------------------------------------------------------------------------
    bool lose = false;  // out of moves with the goals not met; cleared when moves are bought
    int CurrentMoveNumber = 0;  // moves left
    int Goal1NumberTotal = 0;
    int Goal2NumberTotal = 0;
    bool IsGoal1Complete = false;
    bool IsGoal2Complete = false;
    int coinConvertTimes = 0;
    int requiredCoins = 0;

    static constexpr const char* kCompleteLevel = "Canvas-CompleteLevel";
    static constexpr const char* kOutOfMove = "Canvas-OutOfMove";
    static constexpr const char* kOutOfMoveBack = "Canvas-OutOfMove-Back";
    static constexpr const char* kOutOfCoin = "Canvas-OutOfCoin";
    static constexpr const char* kMoveCounterWarning = "Panel-MoveCounter";
    static constexpr int kMovesBought = 5;
    static constexpr int kPriceWithoutList = 900;

    // Charges one move; the last one starts the out-of-moves check, and the counter warns
    // from 5 moves left on.
    void DecreaseMoveNumber();
    // Goal `GoalNumber` (1 or 2) has been reached; once every goal of the level is, the win's
    // reward is counted and its window shown.
    void GoalIsComplete(int GoalNumber);
    // Pays the win's reward, reports it and leaves the level (once per level).
    void SaveProgress();
    // Buys five moves at the current price, or opens the not-enough-coins window.
    void ConvertCoinToMove();
    void SendLoseLevelEvent();
    // Rebuilds the board with another level.
    void LoadLevelComplete(int LevelNumber);
    // Reads the level's line into the board and this controller.
    void LoadLevelProperties(int LevelNumber);

    engine::Routine LoseAfterDelay();
    engine::Routine PlayAnimation(std::string AnimationName);
    // The match sounds are switched on 3 s into the level.
    engine::Routine EnableAudios();

    bool AllGoalsComplete() const { return IsGoal1Complete && (!TwoGoals || IsGoal2Complete); }
    // The price of purchase number `times` (0-based) by the list.
    int PriceOfPurchase(int times) const;
    MyGrid* grid() const;

    // The start of the level: the level number, the board, the labels and goal icons, and
    // the start events.
    void OnEnable() override;

  private:
    // The icon of a goal kind: its sprite for a colour, else the art of its piece template.
    std::string GoalIcon(int type) const;
    // The sound-effects switch of the settings panel (the stored choice without a panel).
    bool EffectsOn() const;
    void ShowWallet();
    bool progressSaved_ = false;
};

}  // namespace game
