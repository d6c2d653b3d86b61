#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/Button.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// The whole game started as the command line starts it (headless, seed 3, a data folder of its
// own, then `extra`), driven by the test frame by frame as a player's device would run it.
class StartedGame {
  public:
    explicit StartedGame(const std::vector<std::string>& extra = {}) { Start(extra); }
    StartedGame(const StartedGame&) = delete;
    StartedGame& operator=(const StartedGame&) = delete;
    virtual ~StartedGame() = default;

    engine::Engine& e() { return game_->engine(); }
    std::string Scene() { return e().activeScene() ? e().activeScene()->name() : std::string(); }
    // The object at `path` of the active scene, or null.
    engine::GameObject* At(const std::string& path) { return e().activeScene()->Find(path, true); }
    bool Shown(const std::string& path) {
        engine::GameObject* o = At(path);
        return o && o->activeInHierarchy();
    }
    std::string Label(const std::string& path) {
        engine::GameObject* o = At(path);
        auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no label " + path + ">";
    }
    // A tap on the button at `path`; false when there is none or it does not take the tap.
    bool Tap(const std::string& path) {
        engine::GameObject* o = At(path);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }
    // One frame of 1/60 s.
    virtual void Step() { e().Frame(1.0 / 60); }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double until = e().time.time + seconds;
        while (e().time.time < until) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    void Run(double seconds) { RunUntil([] { return false; }, seconds); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

  protected:
    // For a subclass that prepares the data folder before the game starts.
    struct Later {};
    explicit StartedGame(Later) {}
    void Start(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless", "--frames", "1", "--seed", "3", "--data-dir", dir_.path().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(args, out, err);
        if (!r.options) throw std::runtime_error(err.str());
        int code = 0;
        game_ = app::Game::Start(*r.options, "", 1080, 1920, err, code);
        if (!game_) throw std::runtime_error(err.str());
    }

  private:
    TempDir dir_;
    std::unique_ptr<app::Game> game_;
};

}  // namespace testing_support
