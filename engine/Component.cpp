/*
 * Carries a component's calls out to its owner object, scene and engine, and keeps the flags that
 * decide which callbacks it gets. The base Start, Update and FixedUpdate report that they were
 * reached, keyed by cloner_. Routines run on the engine's scheduler, while routines_ lists this
 * component's own so they can be stopped with it.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace engine {

Component::~Component() {
    for (detail::RoutineState* s : routines_)
        if (s->scheduler) s->scheduler->Stop(*s);
}

Transform& Component::transform() const { return owner_->transform; }
Engine& Component::engine() const { return owner_->engine(); }
Scene& Component::scene() const { return owner_->scene(); }

void Component::Start() {
    if (owner_) owner_->scene().engine().NoteWithout(cloner_, Engine::kNoStart);
}

void Component::Update() {
    // Copies take this flag along, so a component cloned from this one starts out already marked.
    noUpdate_ = true;
    if (owner_) owner_->scene().engine().NoteWithout(cloner_, Engine::kNoUpdate);
}

void Component::FixedUpdate() {
    noFixedUpdate_ = true;
    if (owner_) owner_->scene().engine().NoteWithout(cloner_, Engine::kNoFixedUpdate);
}

void Component::SetUpdateWanted(bool wanted) {
    updateResting_ = !wanted;
    if (!owner_) return;
    // Coming back adds it to the list at once, while leaving only marks the list dirty.
    if (wanted)
        owner_->scene().AddUpdater(*this);
    else
        owner_->scene().updatersDirty_ = true;
}
const std::string& Component::name() const { return owner_->name; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && owner_->scene().isLoaded();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new value is kept even when this returns: a component that is not live yet changes state
    // without any callback.
    if (!owner_ || !owner_->scene().isLoaded() || !owner_->activeInHierarchy() || !awoken_) return;
    Engine& e = engine();
    if (enabled && !enabledCalled_) {
        // Set before OnEnable runs, so a SetEnabled(false) made inside OnEnable still gets its
        // OnDisable.
        enabledCalled_ = true;
        if (!inUpdaters_ && !noUpdate_ && !updateResting_) e.ListUpdater(*this);
        if (!started_) e.QueueStart(*this);
        e.Guard("OnEnable", this, [this] { OnEnable(); });
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        e.Guard("OnDisable", this, [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner_) return {};
    return engine().routines().Start(*this, std::move(routine));
}

RoutineHandle Component::StartBackgroundRoutine(Routine routine) {
    RoutineHandle handle = StartRoutine(std::move(routine));
    if (handle.State()) handle.State()->background = true;
    return handle;
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle.State() && handle.State()->scheduler) handle.State()->scheduler->Stop(handle);
}

void Component::StopListedRoutines() {
    // Moved to a local first, so the walk does not run over routines_ while Stop is working.
    detail::RoutineList mine(std::move(routines_));
    for (detail::RoutineState* s : mine)
        if (s->scheduler) s->scheduler->Stop(*s);
}

}  // namespace engine
