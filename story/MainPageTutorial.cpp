/*
 * Offers lessons one page at a time. Update takes the first unfinished lesson in list order whose
 * condition holds, times how long it stays so, and shows its page; Next hides the page, marks it
 * done and lets the search resume. done_ runs parallel to lessons, and current_ stops the search
 * while a page is up.
 */
#include "story/MainPageTutorial.h"

#include <string_view>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "story/CutsceneManagerNew.h"

namespace game {

bool MainPageTutorial::Idle() const {
    if (const CutsceneManagerNew* c = cutscenes.get(); c && c->TimelinePlaying()) return false;
    if (const engine::GameObject* canvas = windows.get())
        for (int i = 0; i < canvas->childCount(); ++i) {
            const engine::GameObject* child = canvas->GetChild(i);
            const std::string_view name = child->name;
            // One active child besides the two named ones is enough to count as busy. A canvas or
            // cutscene reference that is not set does not hold the lesson back.
            if (child->activeSelf() && name != "General" && name != "Events") return false;
        }
    return true;
}

bool MainPageTutorial::Ready(const Lesson& lesson) const {
    if (!lesson.page) return false;
    if (lesson.whenShown && !lesson.whenShown->activeInHierarchy()) return false;
    return !lesson.whenIdle || Idle();
}

void MainPageTutorial::Update() {
    done_.resize(lessons.size(), false);
    if (current_ >= 0) return;
    int ready = -1;
    for (std::size_t i = 0; i < lessons.size() && ready < 0; ++i)
        if (!done_[i] && Ready(lessons[i])) ready = static_cast<int>(i);
    // Any change of candidate, also to none, restarts the timing. With a delay of 0.5, a lesson
    // ready for 0.4 s loses that time if an earlier one in the list becomes ready.
    if (ready != waiting_) {
        waiting_ = ready;
        heldFor_ = 0;
        return;
    }
    if (ready < 0) return;
    heldFor_ += engine().time.deltaTime;
    if (heldFor_ < delay) return;
    current_ = ready;
    waiting_ = -1;
    if (engine::GameObject* page = lessons[static_cast<std::size_t>(ready)].page.get()) page->SetActive(true);
}

void MainPageTutorial::Next() {
    // A further press after the page has closed finds no current lesson and does nothing.
    if (current_ < 0) return;
    done_.resize(lessons.size(), false);
    const auto i = static_cast<std::size_t>(current_);
    done_[i] = true;
    current_ = -1;
    if (engine::GameObject* page = lessons[i].page.get()) page->SetActive(false);
    for (bool d : done_)
        if (!d) return;
    engine().Destroy(gameObject());
}

}  // namespace game
