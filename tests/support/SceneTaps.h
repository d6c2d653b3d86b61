#pragma once

#include <stdexcept>
#include <string>

#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace testing_support {

// What a test asks of a started game by its objects' paths: an object (a missing one throws,
// so a renamed object fails the test by name), whether it shows, a tap on its button, and
// game time run at 60 frames a second. `World` gives its engine as e().
template <class World>
class SceneTaps {
  public:
    engine::GameObject& At(const std::string& path) {
        engine::GameObject* o = Engine().activeScene()->Find(path, true);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    bool Shown(const std::string& path) { return At(path).activeInHierarchy(); }
    bool Tap(const std::string& path) {
        auto* b = At(path).template GetComponent<engine::Button>();
        return b && b->Click();
    }
    void Run(double seconds) {
        engine::Engine& e = Engine();
        const double until = e.time.time + seconds - 1e-9;
        while (e.time.time < until) e.Frame(1.0 / 60);
    }

  private:
    engine::Engine& Engine() { return static_cast<World&>(*this).e(); }
};

}  // namespace testing_support
