#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

// The game's classes that content may place or call, by their names without namespace, one
// list per folder.
void RegisterBoardClasses(engine::ComponentRegistry& r);
void RegisterStoryClasses(engine::ComponentRegistry& r);
void RegisterShellClasses(engine::ComponentRegistry& r);
void RegisterEconomyClasses(engine::ComponentRegistry& r);

inline void RegisterGameClasses(engine::ComponentRegistry& r) {
    RegisterBoardClasses(r);
    RegisterStoryClasses(r);
    RegisterShellClasses(r);
    RegisterEconomyClasses(r);
}

}  // namespace game
