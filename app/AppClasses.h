#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Registers the scene NAME, built from content/scenes/NAME.json (and the classes it names).
void RegisterContentScene(engine::Engine& engine, const std::string& name);

// Fills the component registry with every class the game's content may name (the engine's,
// the analytics SDK's and the game's); once per process, from any thread.
void RegisterClasses();

}  // namespace app
