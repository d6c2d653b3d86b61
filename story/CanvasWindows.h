#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine

namespace game {

// Shows and hides the windows named for a state of its object's animator when the animator
// enters that state, and plays states on the windows' own animators: the canvas animates
// only itself, the windows are its children.
class CanvasWindows : public engine::Component {
  public:
    struct Play {
        engine::Ref<engine::Animator> animator;
        std::string state;

        template <class B>
        static void Describe(B& r) {
            r.Field("animator", &Play::animator);
            r.Field("state", &Play::state);
        }
    };
    struct Entry {
        std::string state;  // of the canvas's animator
        std::vector<engine::Ref<engine::GameObject>> show, hide;
        std::vector<Play> play;

        template <class B>
        static void Describe(B& r) {
            r.Field("state", &Entry::state);
            r.Field("show", &Entry::show);
            r.Field("hide", &Entry::hide);
            r.Field("play", &Entry::play);
        }
    };
    std::vector<Entry> states;

    template <class C>
    static void Describe(C& c) {
        c.Field("states", &CanvasWindows::states);
    }

    void Update() override;

  private:
    std::string last_;
    double lastTime_ = 0;
    engine::FoundComponent<engine::Animator> animator_;
};

}  // namespace game
