#pragma once

#include <string>
#include <vector>

#include "engine/AssetKind.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "story/TaskProperty.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace game {

class CutsceneManagerNew;
class WindowManager;

// The tasks window: the next renovation tasks with their star costs, the stars balance and
// the day banner. Buying a task closes the window and plays the task's cutscene; the
// cutscene moves the stored task number on when it ends.
//
// A slot has the children "Text" (title), "Image" (icon), "Button/Star Number" (cost) and
// "Task Number" (the task's index; the slot's buy button passes this label).
class TaskManager : public engine::Component {
public:
    bool UsePreferenceStore = true;
    int day = 1;
    engine::Ref<engine::Text> dayUI;
    int dayPercent = 0;
    engine::Ref<engine::Text> dayPercentUI;
    engine::Ref<engine::Image> daySymbolInUI;
    int taskNumber = 0;
    engine::Ref<engine::GameObject> tasksUI;
    engine::Ref<engine::Text> Stars;
    engine::Ref<engine::GameObject> NotEnoughStar;
    engine::Ref<WindowManager> windowManager;
    engine::Ref<engine::GameObject> taskItem1;
    engine::Ref<engine::GameObject> taskItem2;
    engine::Ref<engine::GameObject> taskItem3;
    engine::Ref<CutsceneManagerNew> cutsceneManager;
    engine::Ref<engine::GameObject> noTask;
    std::vector<std::string> daySymbols;
    std::vector<TaskProperty> taskProperties;

    template <class C>
    static void Describe(C& c) {
        c.Field("UsePreferenceStore", &TaskManager::UsePreferenceStore);
        c.Field("day", &TaskManager::day);
        c.Field("dayUI", &TaskManager::dayUI);
        c.Field("dayPercent", &TaskManager::dayPercent);
        c.Field("dayPercentUI", &TaskManager::dayPercentUI);
        c.Field("daySymbolInUI", &TaskManager::daySymbolInUI);
        c.Field("taskNumber", &TaskManager::taskNumber);
        c.Field("tasksUI", &TaskManager::tasksUI);
        c.Field("Stars", &TaskManager::Stars);
        c.Field("NotEnoughStar", &TaskManager::NotEnoughStar);
        c.Field("windowManager", &TaskManager::windowManager);
        c.Field("taskItem1", &TaskManager::taskItem1);
        c.Field("taskItem2", &TaskManager::taskItem2);
        c.Field("taskItem3", &TaskManager::taskItem3);
        c.Field("cutsceneManager", &TaskManager::cutsceneManager);
        c.Field("noTask", &TaskManager::noTask);
        c.Field("daySymbols", &TaskManager::daySymbols, engine::AssetKind::Sprite);
        c.Field("taskProperties", &TaskManager::taskProperties);
        c.Call("OnAwake", &TaskManager::OnAwake);
        c.Call("FirstShow", &TaskManager::FirstShow);
        c.Call("CheckAvailableTasks", &TaskManager::CheckAvailableTasks);
        c.Call("CheckEnoughStars", &TaskManager::CheckEnoughStars);
        c.Call("DoTask", &TaskManager::DoTask);
    }

    void OnAwake();
    void FirstShow();
    void CheckAvailableTasks();
    // The buy button of a slot, with the slot's "Task Number" label.
    void CheckEnoughStars(engine::Text* currentTaskNumber);
    engine::Routine CloseTasksUI(int currentTaskNumber);
    void DoTask(int currentTaskNumber);

private:
    void ShowTask(engine::GameObject* slot, int task);
    engine::RoutineHandle closing_;  // the window is closing after a purchase
};

}  // namespace game
