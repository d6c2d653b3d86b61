#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class GameObject;
struct MethodInfo;

// The one argument an authored call passes: none, a number, a switch, a text, an object or a
// component of the scene.
using CallArgument = std::variant<std::monostate, int, float, bool, std::string, Ref<GameObject>, Ref<Component>>;

// A call authored in content: a button's click, an animation event, a timeline marker. The
// target is an object or a component of the same scene file; `method` names one of the
// operations its class makes callable ("Settings.Exit", "GameObject.SetActive").
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    CallArgument argument;
    const MethodInfo* resolved = nullptr;  // set by the loader; null: the call does nothing

    // Calls it when the target is still there. Exceptions are the caller's to guard.
    void Invoke() const;
};

// A list of authored calls followed by the listeners code adds at run time.
struct CallList {
    std::vector<PersistentCall> calls;
    std::vector<std::function<void()>> listeners;

    bool empty() const { return calls.empty() && listeners.empty(); }
    void clear() {
        calls.clear();
        listeners.clear();
    }
    // Each in order, each guarded on its own, so one that throws does not stop the others.
    void Invoke(Engine& engine, const Component* owner, const char* what) const;
};

}  // namespace engine
