#pragma once

namespace app {

// Fills the component registry with every class the game's content may name (the engine's,
// the analytics SDK's and the game's); once per process, from any thread.
void RegisterClasses();

}  // namespace app
