#include "engine/PersistentCall.h"

#include "engine/Engine.h"
#include "engine/Reflection.h"

namespace engine {

void PersistentCall::Invoke() const {
    Object* t = target.get();
    if (!t || !resolved || !resolved->invoke) return;
    resolved->invoke(*t, argument);
}

void CallList::Invoke(Engine& engine, const Component* owner, const char* what) const {
    // A call may change the list (a window that rewires its buttons); this round runs the
    // calls and listeners it started with.
    auto persistent = calls;
    auto added = listeners;
    for (const PersistentCall& call : persistent) engine.Guard(what, owner, [&call] { call.Invoke(); });
    for (auto& f : added)
        if (f) engine.Guard(what, owner, f);
}

}  // namespace engine
