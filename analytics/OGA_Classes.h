#pragma once

namespace engine {
class ComponentRegistry;
}

namespace OrvoGameAnalytics {

// The SDK's classes that content may place: the manager with its handlers, and the event sender.
void RegisterClasses(engine::ComponentRegistry& r);

}  // namespace OrvoGameAnalytics
