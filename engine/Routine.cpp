#include "engine/Routine.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

using detail::RoutineState;

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = std::exchange(other.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace {
// The state of the routine that is awaiting, or null when a coroutine that the scheduler
// does not own awaits (then nothing can resume it, so it is not suspended).
RoutineState* StateOf(Routine::Handle h) { return h ? h.promise().state : nullptr; }

detail::RoutineRef RefOf(RoutineState& s) { return detail::RoutineRef(&s); }

// A time wait is over within this much of its wake-up.
constexpr double kWakeEps = 1e-7;
}  // namespace

bool Routine::await_suspend(Handle awaiting) {
    RoutineState* outer = StateOf(awaiting);
    Handle inner = Release();
    if (!outer || !inner) {
        if (inner) inner.destroy();
        return false;
    }
    if (!outer->ownerLife || !outer->ownerLife->alive) {
        inner.destroy();
        return false;
    }
    RoutineHandle started = outer->scheduler->Start(*outer->owner, Routine(inner));
    if (!started || started.State()->Finished()) return false;
    outer->scheduler->SetWait(*outer, RoutineState::Wait::Routine);
    outer->target = started.State();
    started.State()->waiters.push_back(RefOf(*outer));
    return true;
}

bool RoutineHandle::IsRunning() const { return state_ && !state_->Finished(); }

bool RoutineHandle::await_ready() const noexcept { return !state_ || state_->Finished(); }

bool RoutineHandle::await_suspend(Routine::Handle awaiting) {
    RoutineState* outer = StateOf(awaiting);
    if (!outer) return false;
    outer->scheduler->SetWait(*outer, RoutineState::Wait::Routine);
    outer->target = state_;
    state_->waiters.push_back(RefOf(*outer));
    return true;
}

bool WaitForSeconds::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::GameTime, s->scheduler->GetEngine().time.time + seconds);
    return true;
}

bool WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::RealTime,
                          s->scheduler->GetEngine().time.realtimeSinceStartup + seconds);
    return true;
}

bool NextFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::Frame);
    return true;
}

bool WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::EndOfFrame);
    return true;
}

bool WaitUntil::await_suspend(Routine::Handle h) {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::Until);
    s->until = std::move(condition);
    s->untilValue = true;
    return true;
}

bool WaitWhile::await_suspend(Routine::Handle h) {
    RoutineState* s = StateOf(h);
    if (!s) return false;
    s->scheduler->SetWait(*s, RoutineState::Wait::Until);
    s->until = std::move(condition);
    s->untilValue = false;
    return true;
}

// ---------------------------------------------------------------------------------------

void detail::RoutineList::MakeRoom() {
    // Finished routines first make way; a list on the heap grows once more than half of it
    // runs on, so a long one is not swept at every start.
    RoutineState** data = Data();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < size_; ++i) {
        if (data[i]->Finished())
            LetGo(data[i]);
        else
            data[kept++] = data[i];
    }
    size_ = kept;
    const std::uint32_t cap = Capacity();
    if (size_ < cap && (cap_ == 0 || size_ * 2 <= cap)) return;
    const std::uint32_t grown = cap * 4;
    RoutineState** more = new RoutineState*[grown];
    std::copy(data, data + size_, more);
    if (cap_) delete[] heap_;
    heap_ = more;
    cap_ = grown;
}

detail::RoutineRef RoutineState::Make() { return detail::RoutineRef::Make(); }

RoutineScheduler::~RoutineScheduler() { StopAll(); }

void RoutineScheduler::StopAll() {
    for (auto& s : list_) {
        s->stopped = true;
        if (s->handle && !s->running) {
            s->handle.destroy();
            s->handle = {};
        }
        s->target.reset();
        s->waiters.clear();
    }
    list_.clear();
}

void RoutineScheduler::SetWait(RoutineState& s, RoutineState::Wait kind, double wakeAt) {
    if (kind == RoutineState::Wait::EndOfFrame) endOfFrameAsked_.push_back(RefOf(s));
    s.wait = kind;
    s.wakeAt = wakeAt;
    s.waitFrame = engine_.time.frameCount;
    s.until = nullptr;
    s.target.reset();
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    GameObject* obj = owner.owner_;
    if (!obj || !obj->activeInHierarchy() || !obj->scene().isLoaded() || obj->IsDestroyRequested()) {
        engine_.log.Error("Routine couldn't be started because the game object '" +
                          (obj ? obj->name : std::string("?")) + "' is inactive");
        h.destroy();
        return {};
    }
    detail::RoutineRef s = RoutineState::Make();
    s->handle = h;
    s->scheduler = this;
    s->owner = &owner;
    s->ownerLife = owner.Life();
    s->order = nextOrder_++;
    h.promise().state = s.get();
    list_.push_back(s);
    owner.routines_.push_back(s.get());
    RoutineState& state = *s;
    RoutineHandle handle(std::move(s));
    Resume(state);
    return handle;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    if (handle.State()) Stop(*handle.State());
}

void RoutineScheduler::Stop(RoutineState& s) {
    if (s.Finished()) return;
    s.stopped = true;
    compactPending_ = true;
    // Its waiters find it finished when their waits are checked; it needs them no more.
    s.waiters.clear();
    s.target.reset();
    // A routine that stops itself goes on to its next wait; its frame is freed there.
    if (!s.running && s.handle) {
        auto h = std::exchange(s.handle, {});
        h.destroy();
    }
    // Its waiters go on at the next check of waits, as if it had finished.
}

void RoutineScheduler::Resume(RoutineState& s) {
    if (s.Finished() || !s.handle) return;
    s.wait = RoutineState::Wait::None;
    s.until = nullptr;
    s.target.reset();
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done()) {
        Finish(s);
    } else if (s.stopped) {
        auto h = std::exchange(s.handle, {});
        h.destroy();
    }
}

void RoutineScheduler::Finish(RoutineState& s) {
    std::exception_ptr error = s.handle.promise().error;
    auto h = std::exchange(s.handle, {});
    h.destroy();
    bool wasStopped = s.stopped;
    s.done = true;
    compactPending_ = true;
    if (error) {
        const Component* owner = (s.ownerLife && s.ownerLife->alive) ? s.owner : nullptr;
        engine_.LogException("routine", owner, error);
    }
    if (wasStopped || s.waiters.empty()) return;
    // A routine waiting on this one goes on at once, within the same frame.
    auto waiters = std::move(s.waiters);
    s.waiters.clear();
    for (auto& ws : waiters) {
        if (ws->Finished() || ws->wait != RoutineState::Wait::Routine || ws->target.get() != &s) continue;
        if (!ws->ownerLife->alive) continue;
        Resume(*ws);
    }
}

bool RoutineScheduler::Ready(RoutineState& s) {
    if ((s.done | s.stopped | s.running) || !s.handle) return false;
    if (!s.ownerLife || !s.ownerLife->alive) {
        Stop(s);
        return false;
    }
    const Time& t = engine_.time;
    switch (s.wait) {
        case RoutineState::Wait::Frame: return t.frameCount > s.waitFrame;
        case RoutineState::Wait::GameTime: return t.frameCount > s.waitFrame && t.time + kWakeEps >= s.wakeAt;
        case RoutineState::Wait::RealTime:
            return t.frameCount > s.waitFrame && t.realtimeSinceStartup + kWakeEps >= s.wakeAt;
        case RoutineState::Wait::Until: {
            if (t.frameCount <= s.waitFrame) return false;
            bool value = false;
            try {
                value = s.until && s.until();
            } catch (...) {
                engine_.LogException("routine condition", s.owner, std::current_exception());
                Stop(s);
                return false;
            }
            return value == s.untilValue;
        }
        case RoutineState::Wait::Routine: return !s.target || s.target->Finished();
        case RoutineState::Wait::EndOfFrame:
        case RoutineState::Wait::None: return false;
    }
    return false;
}

void RoutineScheduler::RunWaits() {
    const Time& t = engine_.time;
    // Indexing each time: routines started on the way are appended to the list.
    for (std::size_t i = 0; i < list_.size(); ++i) {
        RoutineState* s = list_[i].get();
        // Most wait for a game time still ahead, on a live owner: Ready's answer, told at once.
        if (s->wait == RoutineState::Wait::GameTime && t.time + kWakeEps < s->wakeAt && s->handle &&
            !(s->done | s->stopped | s->running) && s->ownerLife && s->ownerLife->alive)
            continue;
        if (Ready(*s)) Resume(*s);
    }
}

void RoutineScheduler::RunEndOfFrame() {
    if (endOfFrameAsked_.empty()) return;
    // Those still waiting for it, in start order (the order of the list). One that asks again
    // while this phase runs goes on at the next frame's end. The buffers keep their room.
    std::vector<detail::RoutineRef>& due = endOfFrameDue_;
    due.clear();
    due.swap(endOfFrameAsked_);
    std::erase_if(due, [](const detail::RoutineRef& s) {
        return s->Finished() || s->wait != RoutineState::Wait::EndOfFrame;
    });
    auto byOrder = [](const detail::RoutineRef& a, const detail::RoutineRef& b) { return a->order < b->order; };
    if (!std::is_sorted(due.begin(), due.end(), byOrder)) std::sort(due.begin(), due.end(), byOrder);
    for (const detail::RoutineRef& ref : due) {
        RoutineState* s = ref.get();
        if (s->Finished() || s->wait != RoutineState::Wait::EndOfFrame) continue;
        if (!s->ownerLife->alive) {
            Stop(*s);
            continue;
        }
        Resume(*s);
    }
    due.clear();
}

void RoutineScheduler::Compact() {
    if (!compactPending_) return;
    compactPending_ = false;
    // The routines still running move up by swapping pointers, no holds taken or let go on
    // the way; the finished ones gather at the end and are let go there, once each.
    const std::size_t n = list_.size();
    std::size_t kept = 0;
    while (kept < n && !list_[kept]->Finished()) ++kept;
    for (std::size_t i = kept + 1; i < n; ++i)
        if (!list_[i]->Finished()) list_[kept++].swap(list_[i]);
    list_.resize(kept);
}

std::optional<double> RoutineScheduler::NextWake() const {
    // (wakeAt - now) / scale and its clamp at 0 never decrease as wakeAt grows, so the
    // earliest wake-up of each clock is found first and converted once.
    const Time& t = engine_.time;
    bool anyGame = false, anyReal = false;
    double game = 0, real = 0;
    for (const auto& ref : list_) {
        const RoutineState& s = *ref;
        if (s.Finished() || !s.handle || s.background) continue;
        switch (s.wait) {
            case RoutineState::Wait::GameTime:
                if (!anyGame || s.wakeAt < game) game = s.wakeAt;
                anyGame = true;
                break;
            case RoutineState::Wait::RealTime:
                if (!anyReal || s.wakeAt < real) real = s.wakeAt;
                anyReal = true;
                break;
            case RoutineState::Wait::Frame:
            case RoutineState::Wait::Until:
            case RoutineState::Wait::EndOfFrame: return 0.0;
            case RoutineState::Wait::Routine:
            case RoutineState::Wait::None: break;
        }
    }
    std::optional<double> best;
    auto offer = [&best](double v) {
        if (v < 0) v = 0;
        if (!best || v < *best) best = v;
    };
    if (anyGame && t.timeScale > 0) offer((game - t.time) / t.timeScale);
    if (anyReal) offer(real - t.realtimeSinceStartup);
    return best;
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(list_.begin(), list_.end(), [](const auto& s) { return !s->Finished(); }));
}

}  // namespace engine
