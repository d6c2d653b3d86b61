/*
 * Fills the tasks window from stored progress and turns a tap on a buy button into a star payment
 * followed by a cutscene. Waking runs FirstShow, which loads the progress, adjusts the enabled
 * flags and lets CheckAvailableTasks fill the three slots. Each filled slot carries its task index
 * as label text, and CheckEnoughStars reads that text back to learn what was bought. After the
 * charge, CloseTasksUI waits for the window to go and DoTask starts the cutscene.
 */
#include "story/TaskManager.h"

#include <charconv>
#include <string>

#include "analytics/published/Paired.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/PrefKeys.h"
#include "story/CutsceneManagerNew.h"
#include "story/WindowManager.h"

namespace game {

namespace {

using OrvoGameAnalytics::ResourceFlowType;

// A slot without the child, or a child without a Text, is passed over silently.
void SetText(engine::GameObject& slot, const char* path, const std::string& text) {
    if (engine::GameObject* o = slot.Find(path))
        if (auto* label = o->GetComponent<engine::Text>()) label->text = text;
}

}  // namespace

void TaskManager::OnAwake() { FirstShow(); }

void TaskManager::FirstShow() {
    // With the store off, day, dayPercent and taskNumber keep the values set on the component.
    if (UsePreferenceStore) {
        const engine::Prefs& prefs = engine().prefs;
        day = prefs.GetInt(PrefKeys::Day, 1);
        dayPercent = prefs.GetInt(PrefKeys::DayPercent, 0);
        taskNumber = prefs.GetInt(PrefKeys::TaskNumber, 0);
    }
    if (engine::Text* t = dayUI.get()) t->text = "روز " + std::to_string(day);
    if (engine::Text* t = dayPercentUI.get()) t->text = std::to_string(dayPercent) + "%";
    // Days count from 1 and the list from 0, so day 3 shows daySymbols[2]; a day outside the list
    // leaves the picture unchanged.
    if (engine::Image* image = daySymbolInUI.get(); image && day >= 1 && day <= static_cast<int>(daySymbols.size()))
        image->sprite = daySymbols[static_cast<std::size_t>(day - 1)];
    const int count = static_cast<int>(taskProperties.size());
    if (taskNumber >= 0 && taskNumber < count) taskProperties[static_cast<std::size_t>(taskNumber)].enabled = true;
    // With taskNumber 5, task 5 is switched on and 4, 3 and 2 off, while 1 and 0 keep their flags.
    // This must precede CheckAvailableTasks, which reads them.
    for (int back = 1; back <= 3; ++back) {
        const int i = taskNumber - back;
        if (i >= 0 && i < count) taskProperties[static_cast<std::size_t>(i)].enabled = false;
    }
    CheckAvailableTasks();
}

// The index is not checked here; the caller must pass one inside taskProperties.
void TaskManager::ShowTask(engine::GameObject* slot, int task) {
    if (!slot) return;
    const TaskProperty& t = taskProperties[static_cast<std::size_t>(task)];
    SetText(*slot, "Text", t.title);
    if (engine::GameObject* o = slot->Find("Image"))
        if (auto* image = o->GetComponent<engine::Image>()) image->sprite = t.icon;
    SetText(*slot, "Button/Star Number", std::to_string(t.star));
    SetText(*slot, "Task Number", std::to_string(task));
    slot->SetActive(true);
}

void TaskManager::CheckAvailableTasks() {
    const int n = taskNumber;
    const int count = static_cast<int>(taskProperties.size());
    engine::GameObject* slots[] = {taskItem1.get(), taskItem2.get(), taskItem3.get()};
    // Also covers an empty task list, and keeps the indexing below in range.
    if (n >= count || n < 0) {
        for (engine::GameObject* s : slots)
            if (s) s->SetActive(false);
        if (engine::GameObject* o = noTask.get()) o->SetActive(true);
        return;
    }
    if (engine::GameObject* o = noTask.get()) o->SetActive(false);
    auto enabled = [this](int i) { return taskProperties[static_cast<std::size_t>(i)].enabled; };
    const int following = taskProperties[static_cast<std::size_t>(n)].mobileItems;
    // The range test stands first in each condition so that enabled() never reads past the list.
    // With n = 4 and mobileItems 1, tasks 4 and 5 may show and the third slot stays hidden.
    const bool show[] = {
        enabled(n),
        n + 1 < count && enabled(n + 1) && following > 0,
        n + 2 < count && enabled(n + 2) && following == 2,
    };
    // Slots are tied to positions: if task n + 1 is not offered, its slot is hidden and n + 2 does
    // not move up.
    for (int i = 0; i < 3; ++i) {
        if (!slots[i]) continue;
        if (show[i])
            ShowTask(slots[i], n + i);
        else
            slots[i]->SetActive(false);
    }
}

void TaskManager::CheckEnoughStars(engine::Text* currentTaskNumber) {
    // A second tap during the closing animation would pay for the task again.
    if (closing_.IsRunning() || !currentTaskNumber) return;
    int k = -1;
    const std::string& text = currentTaskNumber->text;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), k);
    // The whole label must be a number: "12a" stops the parse early and an empty text is an error,
    // and both return before anything is charged.
    if (error != std::errc{} || end != text.data() + text.size()) return;
    if (k < 0 || k >= static_cast<int>(taskProperties.size())) return;
    const int cost = taskProperties[static_cast<std::size_t>(k)].star;
    engine::Prefs& prefs = engine().prefs;
    const int balance = prefs.GetInt(PrefKeys::Stars, 0);
    // A balance equal to the cost is enough: 3 stars for a cost of 3 leaves 0.
    if (balance < cost) {
        if (WindowManager* w = windowManager.get())
            if (engine::GameObject* window = NotEnoughStar.get()) w->OpenWindow(*window);
        return;
    }
    const int after = balance - cost;
    prefs.SetInt(PrefKeys::Stars, after);
    // Written with the charge, so a game closed before the task's cutscene ends owes it, not
    // a second payment.
    prefs.SetInt(PrefKeys::PaidTask, k);
    if (engine::Text* label = Stars.get()) label->text = std::to_string(after);
    const std::string number = std::to_string(k);
    published::Paired::Design(engine(), "MainPage:Tasks:Task" + number, 0);
    published::Paired::Resource(engine(), ResourceFlowType::Sink, "Star", 1, static_cast<float>(after), "Task",
                                "Complet Task" + number);
    // The kept handle is what the guard at the top tests, so further taps are ignored until this
    // routine ends.
    closing_ = StartRoutine(CloseTasksUI(k));
}

engine::Routine TaskManager::CloseTasksUI(int currentTaskNumber) {
    if (WindowManager* w = windowManager.get())
        if (engine::GameObject* window = tasksUI.get()) w->CloseWindow(*window);
    // Matches the 1 s after which WindowManager::Close hides the window; the two waits run side by
    // side.
    co_await engine::WaitForSeconds(1.0);
    DoTask(currentTaskNumber);
}

void TaskManager::DoTask(int currentTaskNumber) {
    engine().prefs.SetInt(PrefKeys::TaskNumber, currentTaskNumber);
    // Cutscene numbers run two ahead of task indices: task 0 plays cutscene 2.
    if (CutsceneManagerNew* c = cutsceneManager.get()) c->StartCutscene(currentTaskNumber + 2);
}

}  // namespace game
