#pragma once

#include <functional>
#include <string>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace app {

// Registers the scene NAME, built from content/scenes/NAME.json (and the classes it names);
// `built`, when given, is called on the scene once it is built, before it wakes.
void RegisterContentScene(engine::Engine& engine, const std::string& name,
                          std::function<void(engine::Scene&)> built = {});

// Fills the component registry with every class the game's content may name (the engine's,
// the analytics SDK's and the game's); once per process, from any thread.
void RegisterClasses();

}  // namespace app
