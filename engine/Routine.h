#pragma once

#include <coroutine>
#include <cstring>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ObjectMemory.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class Engine;
class RoutineScheduler;

namespace detail {
struct RoutineState;

// A counted reference to a routine's state (freed with its last reference).
using RoutineRef = Counted<RoutineState>;
}  // namespace detail

// A timed routine: a C++20 coroutine started on a component with StartRoutine. It runs at
// once up to its first wait and then on the main thread, between Update and rendering,
// whenever its wait is over. Routines interleave only at their waits, in start order.
//
// Rules that keep routines safe:
//  - take parameters by value: a reference parameter or a lambda capture is gone after
//    the first wait;
//  - never make a capturing lambda a coroutine;
//  - keep co_await out of larger expressions: write `co_await X;` on its own line.
//
//   engine::Routine Blink(float seconds) {
//       co_await engine::WaitForSeconds(seconds);
//       ...
//   }
//   StartRoutine(Blink(0.5f));
class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Every slide and clear of a piece is a routine: their frames come from the store the
        // scene objects use (engine/ObjectMemory.h).
        static void* operator new(std::size_t size) { return detail::AllocateObject(size); }
        static void operator delete(void* p, std::size_t size) noexcept { detail::FreeObject(p, size); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    Handle Release() { return std::exchange(h_, {}); }

    // `co_await Other(...)` inside a routine starts Other on the same component and goes on
    // when it ends (or is stopped).
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle awaiting);
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Watches a started routine; `co_await handle` waits until it ends or is stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(detail::RoutineRef s) : state_(std::move(s)) {}

    bool IsRunning() const;  // started, not yet finished or stopped
    explicit operator bool() const { return state_ != nullptr; }
    bool operator==(const RoutineHandle& o) const { return state_ == o.state_; }

    bool await_ready() const noexcept;
    bool await_suspend(Routine::Handle awaiting);
    void await_resume() const noexcept {}

    const detail::RoutineRef& State() const { return state_; }

private:
    detail::RoutineRef state_;
};

// Waits. Each resumes the routine on a later frame, never the one it was asked in (except
// waiting on another routine, which goes on as soon as that one ends).
struct WaitForSeconds {  // game time, follows Time.timeScale
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {  // unscaled time
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// After rendering, before destruction: within the same frame when asked before that point.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Checked once a frame from the next frame on; goes on on the first frame it holds.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> condition;
    explicit WaitWhile(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

namespace detail {

struct RoutineState {
    enum class Wait : std::uint8_t { None, Frame, GameTime, RealTime, EndOfFrame, Until, Routine };

    // What the check of waits reads for every routine every frame comes first.
    Routine::Handle handle;
    Wait wait = Wait::None;
    bool running = false;
    bool done = false;
    bool stopped = false;
    // Upkeep of the app (analytics timers and sends): fast-forwarding does not stop at it.
    bool background = false;
    bool untilValue = true;  // resume when until() == untilValue
    std::uint32_t holders = 0;  // RoutineRefs to it; freed at none
    std::int64_t waitFrame = 0;
    double wakeAt = 0;
    LifeHandle ownerLife;
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::uint64_t order = 0;

    std::function<bool()> until;
    // What it waits on, and who waits on it: both let go once it ends or is stopped, so the
    // two never keep each other.
    RoutineRef target;
    std::vector<RoutineRef> waiters;

    bool Finished() const { return done || stopped; }

    static RoutineRef Make();
};

// Releases one counted hold on a routine's state taken by hand (RoutineList).
inline void LetGo(RoutineState* s) noexcept {
    if (--s->holders == 0) {
        s->~RoutineState();
        FreeObject(s, sizeof(RoutineState));
    }
}

// A component's routines, in start order, each held like a RoutineRef. Most components
// start one or two in a life: those fit in the list itself, so starting them allocates
// nothing; more go to the heap. Finished ones are dropped when the list is full, before it
// grows. It is as large as a std::vector and cannot be copied (a copied component starts
// with none).
class RoutineList {
public:
    RoutineList() noexcept : inline_{nullptr, nullptr} {}
    RoutineList(RoutineList&& o) noexcept : size_(o.size_), cap_(o.cap_) {
        std::memcpy(static_cast<void*>(inline_), static_cast<const void*>(o.inline_), sizeof inline_);
        o.size_ = 0;
        o.cap_ = 0;
    }
    RoutineList(const RoutineList&) = delete;
    RoutineList& operator=(const RoutineList&) = delete;
    RoutineList& operator=(RoutineList&&) = delete;
    ~RoutineList() {
        for (RoutineState* s : *this) LetGo(s);
        if (cap_) delete[] heap_;
    }

    bool empty() const noexcept { return size_ == 0; }
    std::size_t size() const noexcept { return size_; }
    RoutineState* const* begin() const noexcept { return cap_ ? heap_ : inline_; }
    RoutineState* const* end() const noexcept { return begin() + size_; }

    void push_back(RoutineState* s) {
        if (size_ == Capacity()) MakeRoom();
        ++s->holders;
        Data()[size_++] = s;
    }

private:
    static constexpr std::uint32_t kInline = 2;
    std::uint32_t Capacity() const noexcept { return cap_ ? cap_ : kInline; }
    RoutineState** Data() noexcept { return cap_ ? heap_ : inline_; }
    void MakeRoom();

    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;  // 0: the two inline slots are the storage
    union {
        RoutineState* inline_[kInline];
        RoutineState** heap_;
    };
};

}  // namespace detail

// Keeps every routine of one engine, in start order.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine) : engine_(engine) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void Stop(detail::RoutineState& state);

    // Frame phases.
    void RunWaits();
    void RunEndOfFrame();
    void Compact();

    // Real seconds until the earliest wake-up: 0 when a routine waits for a frame or a
    // condition, nullopt when nothing waits at all. Background routines are left out.
    std::optional<double> NextWake() const;
    std::size_t Count() const;

    Engine& GetEngine() const { return engine_; }
    void SetWait(detail::RoutineState& s, detail::RoutineState::Wait kind, double wakeAt = 0);

private:
    void Resume(detail::RoutineState& s);
    bool Ready(detail::RoutineState& s);
    void Finish(detail::RoutineState& s);
    void StopAll();

    Engine& engine_;
    std::vector<detail::RoutineRef> list_;
    // The routines that began to wait for the end of the frame since the last end of frame,
    // in the order they asked: that phase looks at these, not at every routine.
    std::vector<detail::RoutineRef> endOfFrameAsked_;
    std::vector<detail::RoutineRef> endOfFrameDue_;
    std::uint64_t nextOrder_ = 1;
    bool compactPending_ = false;
};

}  // namespace engine
