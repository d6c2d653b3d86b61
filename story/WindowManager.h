#pragma once

#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class GameObject;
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
    // Whether the cutscene timeline is playing: the camera stays locked while it plays. The
    // scene that has a cutscene driver sets this; without one nothing is ever playing.
    std::function<bool()> cutsceneManager;

    void OpenWindow(engine::GameObject& window);
    // Plays "CloseWindow" on the window's animator and the closing sound; the window goes
    // away 1 s of game time later.
    void CloseWindow(engine::GameObject& window);
    engine::Routine Close(engine::Ref<engine::GameObject> window);

    // cutsceneManager is given by code (the scene's cutscene driver), not authored.
    template <class C>
    static void Describe(C& c) {
        c.Field("panelOut", &WindowManager::panelOut);
        c.Field("panelIn", &WindowManager::panelIn);
        c.Field("EnvironmentCamera", &WindowManager::EnvironmentCamera);
        c.template Call<engine::GameObject*>("OpenWindow", [](WindowManager& m, engine::GameObject* window) {
            if (window) m.OpenWindow(*window);
        });
        c.template Call<engine::GameObject*>("CloseWindow", [](WindowManager& m, engine::GameObject* window) {
            if (window) m.CloseWindow(*window);
        });
    }
};

}  // namespace game
