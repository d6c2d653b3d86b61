#include "board/LevelManager.h"

#include "board/MyGrid.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"

namespace game {

MyGrid* LevelManager::grid() const {
    return GetComponent<MyGrid>();
}

void LevelManager::LoadLevelProperties(int LevelNumber) {
    if (MyGrid* g = grid()) g->LoadLevelProperties(LevelNumber);
}

namespace {
void Show(const engine::Ref<engine::Text>& label, int value) {
    if (engine::Text* t = label.get()) t->text = std::to_string(value);
}
}  // namespace

void LevelManager::OnEnable() {
    if (usePreferenceStore) levelNumber = engine().prefs.GetInt(PrefKeys::FinalLevel, 1);
    if (MyGrid* g = grid()) g->SetEnabled(true);
    CurrentMoveNumber = moveNumber;
    Show(MoveCounter, CurrentMoveNumber);
    Show(Goal1Counter, Goal1Number);
    if (TwoGoals) Show(Goal2Counter, Goal2Number);
    Goal1NumberTotal = Goal1Number;
    Goal2NumberTotal = Goal2Number;
    StartRoutine(EnableAudios());
}

void LevelManager::DecreaseMoveNumber() {
    if (CurrentMoveNumber > 1) {
        CurrentMoveNumber -= 1;
        Show(MoveCounter, CurrentMoveNumber);
    } else {
        CurrentMoveNumber = 0;
        Show(MoveCounter, CurrentMoveNumber);
        StartRoutine(LoseAfterDelay());
    }
}

void LevelManager::GoalIsComplete(int GoalNumber) {
    if (GoalNumber != 1 && GoalNumber != 2) return;
    engine::GameObject* icon = (GoalNumber == 1 ? Goal1Sprite : Goal2Sprite).get();
    if (icon)
        if (engine::GameObject* tick = icon->Find("Tick")) tick->SetActive(true);
    if (engine::Text* counter = (GoalNumber == 1 ? Goal1Counter : Goal2Counter).get())
        counter->gameObject().SetActive(false);
    (GoalNumber == 1 ? IsGoal1Complete : IsGoal2Complete) = true;
    if (AllGoalsComplete())
        if (MyGrid* g = grid()) g->GamePlayEnable = false;
}

engine::Routine LevelManager::LoseAfterDelay() {
    co_await engine::WaitForSeconds(0.5);
    if (AllGoalsComplete()) co_return;
    lose = true;
}

engine::Routine LevelManager::EnableAudios() {
    co_await engine::WaitForSeconds(3);
    if (engine::GameObject* m = MatchAudios.get()) m->SetActive(true);
    if (auto* a = GetComponent<engine::AudioSource>()) a->SetEnabled(true);
}

}  // namespace game
