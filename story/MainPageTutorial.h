#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
}

namespace game {

class CutsceneManagerNew;

// A main-page tutorial (a child of the main page's EventManager, named after the level it
// belongs to): pages shown one at a time, each once, as soon as what it explains is on the
// screen. A page's own button calls Next; once every page has been shown the tutorial's
// object is destroyed. The EventManager activates it once per level, so a page the player
// did not get to see (the main page was left first) is not offered again.
class MainPageTutorial : public engine::Component {
  public:
    struct Lesson {
        engine::Ref<engine::GameObject> page;
        // The page waits until this object is shown (e.g. the pre-level window); none: no wait.
        engine::Ref<engine::GameObject> whenShown;
        // The page waits until no window is open and no cutscene plays.
        bool whenIdle = false;

        template <class B>
        static void Describe(B& r) {
            r.Field("page", &Lesson::page);
            r.Field("whenShown", &Lesson::whenShown);
            r.Field("whenIdle", &Lesson::whenIdle);
        }
    };

    std::vector<Lesson> lessons;
    engine::Ref<CutsceneManagerNew> cutscenes;
    // The main page's canvas: each of its children but "General" and "Events" is a window.
    engine::Ref<engine::GameObject> windows;
    // Seconds of game time a page's condition must hold before it shows (a window's opening).
    float delay = 0.5f;

    template <class C>
    static void Describe(C& c) {
        c.Field("lessons", &MainPageTutorial::lessons);
        c.Field("cutscenes", &MainPageTutorial::cutscenes);
        c.Field("windows", &MainPageTutorial::windows);
        c.Field("delay", &MainPageTutorial::delay);
        c.Call("Next", &MainPageTutorial::Next);
    }

    void Update() override;
    // Closes the page on show.
    void Next();
    // The page on show, -1 while none.
    int current() const { return current_; }

  private:
    bool Ready(const Lesson& lesson) const;
    bool Idle() const;
    std::vector<bool> done_;
    int current_ = -1;
    int waiting_ = -1;  // the lesson whose condition holds, since heldFor_ seconds
    double heldFor_ = 0;
};

}  // namespace game
