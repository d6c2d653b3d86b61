#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "shell/PrefKeys.h"
#include "tests/support/SceneTaps.h"
#include "tests/app/PlayStory.h"
#include "tests/support/TestEngine.h"

namespace testing_support {

// The shipped main page, started as the game starts it, on a store set up by `store` first.
// Unless `firstLaunch`, the store starts past the story's opening ("NextCutsceneNumber" 2,
// which plays nothing by itself), so the page is the player's house and not its first
// cutscene; `store` may say otherwise.
class MainPage : public SceneTaps<MainPage> {
  public:
    explicit MainPage(const std::function<void(engine::Prefs&)>& store = {}, bool firstLaunch = false) {
        if (store || !firstLaunch) {
            engine::Engine::Settings s = testing_support::Quiet();
            s.dataDir = dir_.path();
            engine::Engine before(s);
            if (!firstLaunch) before.prefs.SetInt(game::PrefKeys::NextCutsceneNumber, 2);
            if (store) store(before.prefs);
            before.prefs.Save();
        }
        Launch();
    }
    // Taps the running cutscene through (see PlayStory.h).
    bool PlayCutscene(const std::function<bool()>& until = {}, double seconds = 120) {
        return testing_support::PlayCutscene(e(), until, seconds);
    }
    // Quits and starts the game again on the same store, as a player does.
    void Restart() {
        game_.reset();
        Launch();
    }
    engine::Engine& e() { return game_->engine(); }
    void Back() {
        e().input.PressKey(engine::KeyCode::Escape);
        e().Frame(1.0 / 60);
        e().input.ReleaseKey(engine::KeyCode::Escape);
        Run(0.6);
    }
    // The level button, and play once the window is open.
    void Play() {
        ASSERT_TRUE(Tap("Canvas/General/LevelButton"));
        Run(1.5);
        ASSERT_TRUE(Shown("Canvas/IntroUI/IntroWindow"));
        ASSERT_TRUE(Tap("Canvas/IntroUI/IntroWindow/PlayButton"));
        Run(1.5);
    }
    // The screen point of a world object, through the house camera.
    glm::vec2 ScreenOf(const std::string& path) {
        engine::GameObject* cam = e().activeScene()->FindWithTag("MainCamera");
        const glm::vec3 p = cam->GetComponent<engine::Camera>()->WorldToScreenPoint(At(path).transform.position());
        return {p.x, p.y};
    }
    // Moves the house camera over a world object, as a player drags the house to it.
    void LookAt(const std::string& path) {
        engine::GameObject* cam = e().activeScene()->FindWithTag("MainCamera");
        const glm::vec3 target = At(path).transform.position();
        glm::vec3 p = cam->transform.position();
        cam->transform.SetPosition({target.x, target.y, p.z});
        e().Frame(1.0 / 60);
    }
    // Presses on a world object, holds it still for `seconds`, and (unless `keep`) lets go.
    void Hold(const std::string& path, double seconds, bool keep = false) {
        const glm::vec2 at = ScreenOf(path);
        e().input.PressPointer(at);
        Run(seconds);
        if (!keep) {
            e().input.ReleasePointer(at);
            e().Frame(1.0 / 60);
        }
    }
    int Pref(const char* key, int otherwise = -1) { return e().prefs.GetInt(key, otherwise); }
    std::string Scene() { return e().activeScene()->name(); }

  private:
    void Launch() {
        std::ostringstream out, err;
        app::ParseResult r = app::ParseArgs(
            {"--headless", "--frames", "1", "--scene", "MainPage", "--seed", "4", "--data-dir", dir_.path().string()},
            out, err);
        if (!r.options) throw std::runtime_error(err.str());
        int code = 0;
        game_ = app::Game::Start(*r.options, "", 1080, 1920, err, code);
        if (!game_) throw std::runtime_error(err.str());
        Run(0.5);
    }
    testing_support::TempDir dir_;
    std::unique_ptr<app::Game> game_;
};

}  // namespace testing_support
