#pragma once

namespace engine {

class ComponentRegistry;

// The engine's classes that content may place or call, by their names without namespace.
void RegisterEngineClasses(ComponentRegistry& r);

}  // namespace engine
