#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
class TimelinePlayer;
struct AudioClip;
}  // namespace engine

namespace game {

class PanZoom;

// Opens and closes windows with sound and animation, and keeps the house camera still while
// a window is open.
class WindowManager : public engine::Component {
public:
    std::shared_ptr<const engine::AudioClip> panelOut;  // closing
    std::shared_ptr<const engine::AudioClip> panelIn;   // opening
    engine::Ref<PanZoom> EnvironmentCamera;
    // The cutscene driver's timeline player: while a cutscene's timeline plays, or waits for
    // a dialogue or a choice, closing a window leaves the house camera locked. None: no
    // cutscene ever plays.
    engine::Ref<engine::TimelinePlayer> cutsceneManager;

    void OpenWindow(engine::GameObject& window);
    // Plays "CloseWindow" on the window's animator and the closing sound; the window goes
    // away 1 s of game time later.
    void CloseWindow(engine::GameObject& window);
    engine::Routine Close(engine::Ref<engine::GameObject> window);

    template <class C>
    static void Describe(C& c) {
        c.Field("panelOut", &WindowManager::panelOut);
        c.Field("panelIn", &WindowManager::panelIn);
        c.Field("EnvironmentCamera", &WindowManager::EnvironmentCamera);
        c.Field("cutsceneManager", &WindowManager::cutsceneManager);
        c.template Call<engine::GameObject*>("OpenWindow", [](WindowManager& m, engine::GameObject* window) {
            if (window) m.OpenWindow(*window);
        });
        c.template Call<engine::GameObject*>("CloseWindow", [](WindowManager& m, engine::GameObject* window) {
            if (window) m.CloseWindow(*window);
        });
    }
};

}  // namespace game
