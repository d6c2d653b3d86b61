#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace game {

class MyGrid;

// Runs one level on the board's scene object: it owns what the level line says about the
// level (moves, goals, difficulty, colours) and enables the board when the level starts.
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

    bool usePreferenceStore = false;  // editor: take the level number from "FinalLevel"
    int levelNumber = 0;
    int moveNumber = 0;
    bool TwoGoals = false;
    int Goal1Type = 0;
    int Goal1Number = 0;
    int Goal2Type = 0;
    int Goal2Number = 0;
    int difficulty = 0;
    std::vector<int> availableNormalPieces{0, 1, 2, 3, 4};
    bool lose = false;  // out of moves with the goals not met

    int CurrentMoveNumber = 0;  // moves left
    int Goal1NumberTotal = 0;
    int Goal2NumberTotal = 0;
    bool IsGoal1Complete = false;
    bool IsGoal2Complete = false;

    // Editor: displays, goal icons (each with a child "Tick") and the match sounds' parent.
    engine::Ref<engine::Text> MoveCounter, Goal1Counter, Goal2Counter;
    engine::Ref<engine::GameObject> Goal1Sprite, Goal2Sprite;
    engine::Ref<engine::GameObject> MatchAudios;
    std::vector<std::string> GoalsTypes;  // editor: the icon sprite of each goal kind, by Types value

    // Charges one move; the last one starts the out-of-moves check.
    void DecreaseMoveNumber();
    // Goal `GoalNumber` (1 or 2) has been reached; when every goal of the level is, input
    // closes. The win's reward and window come with the level session.
    void GoalIsComplete(int GoalNumber);
    // Out of moves: 0.5 s later, unless every goal is complete by then, the level is lost
    // (input stays closed after fills). The out-of-moves window comes with the level session.
    engine::Routine LoseAfterDelay();
    // The match sounds are switched on 3 s into the level.
    engine::Routine EnableAudios();
    bool AllGoalsComplete() const { return IsGoal1Complete && (!TwoGoals || IsGoal2Complete); }

    // Reads the level's line into the board and this controller.
    void LoadLevelProperties(int LevelNumber);

    MyGrid* grid() const;

    // The start of the level: the level number, then the board is enabled (and built).
    void OnEnable() override;
};

}  // namespace game
