#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <typeinfo>

#include <memory>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {

class Engine;
class GameObject;
class Scene;
struct Transform;

// A behaviour attached to a scene object. The engine calls it:
//   Awake        once, the first time its object is active in a loaded scene
//   OnEnable     each time it becomes enabled and its object active (right after Awake)
//   Start        once, before its first Update
//   Update       every frame; FixedUpdate every fixed step (0.02 s of game time)
//   OnDisable    when it is disabled or its object deactivated; also before OnDestroy
//   OnDestroy    at the end of the frame in which its object (or it) was destroyed
// and on the pointer (down, enter, exit, up over its object's hit area) and app events.
//
// Components are copied when their object is instantiated from a template: a component
// must be copy-constructible to be instantiated, and a copy starts with no owner.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other)
        : Object(other),
          enabled_(other.enabled_),
          noUpdate_(other.noUpdate_),
          noFixedUpdate_(other.noFixedUpdate_),
          updateResting_(other.updateResting_) {}
    ~Component() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    // The base versions of these three note that the class has none of its own, so the frame
    // loop stops calling them; an override must therefore not call them.
    virtual void Start();
    virtual void Update();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    virtual void OnPointerDown() {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerExit() {}
    virtual void OnPointerUp() {}

    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *owner_; }
    bool HasOwner() const { return owner_ != nullptr; }
    Transform& transform() const;
    Engine& engine() const;
    Scene& scene() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // Its Start has run (one of a class with no Start, Update or FixedUpdate of its own counts
    // as started from its enabling: there is nothing a start pass would do for it).
    bool HasStarted() const { return started_; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Starts a routine on this component. A component whose object is inactive cannot
    // start one: an error is logged and the handle is empty.
    RoutineHandle StartRoutine(Routine routine);
    // The same for the app's upkeep (analytics timers and sends): it runs like any routine,
    // but FastForward does not stop at its wake-ups, so bots that jump from one event of the
    // game to the next play the same game with it or without it. A routine it awaits is not
    // background.
    RoutineHandle StartBackgroundRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    // Most components never start a routine, and every one of them is asked this when its
    // object dies: the empty case stays inline.
    void StopAllRoutines() {
        if (!routines_.empty()) StopListedRoutines();
    }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    // What the copy constructor takes from its source, and nothing else: a class whose
    // assignment gives what its copy constructor gives may declare so (AssignsLikeCopy), and a
    // kept copy of a destroyed object is then made over by assignment from the template.
    Component& operator=(const Component& other) {
        enabled_ = other.enabled_;
        noUpdate_ = other.noUpdate_;
        noFixedUpdate_ = other.noFixedUpdate_;
        updateResting_ = other.updateResting_;
        return *this;
    }

    // A component whose Update has nothing to do for a while leaves the frame loop with
    // false and comes back with true (from the next frame on, if it had left). FixedUpdate
    // is not affected.
    void SetUpdateWanted(bool wanted);

private:
    void StopListedRoutines();
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    friend class RoutineScheduler;

    using Cloner = std::unique_ptr<Component> (*)(const Component&);
    // Assigns a component of the class from another (null: the class does not declare that
    // assignment gives what copying gives).
    using Assigner = void (*)(Component& into, const Component& from);

    GameObject* owner_ = nullptr;
    Cloner cloner_ = nullptr;
    Assigner assigner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and no OnDisable since
    bool started_ = false;
    bool destroyRequested_ = false;
    bool noUpdate_ = false;       // the class has no Update of its own
    bool noFixedUpdate_ = false;  // nor FixedUpdate
    bool updateResting_ = false;  // SetUpdateWanted(false)
    bool inUpdaters_ = false;     // listed in its scene's updaters (or about to be)
    // Its class is known to have no Start of its own: learnt when it is listed or at its first
    // start (the engine's table only ever gains such answers, and a component made over stays
    // of its class, so the answer is kept).
    bool noStart_ = false;
    std::uint64_t serial_ = 0;    // creation order in its scene
    std::size_t slot_ = 0;        // its place in the scene's component list
    detail::RoutineList routines_;
};

// A class states that assigning one of its objects from another gives exactly what copy
// construction gives (every member copied alike, nothing counted or registered on the way) by
// naming itself: `using AssignsLikeCopy = MyClass;`. A subclass does not inherit the claim;
// it must make it again, naming itself.
template <class T>
concept AssignsLikeCopy = requires { typename T::AssignsLikeCopy; } &&
                          std::is_same_v<typename T::AssignsLikeCopy, T> && std::is_copy_assignable_v<T> &&
                          std::is_copy_constructible_v<T>;

// The first and the last `sizeof(Word)` characters of two texts of `n` characters, at least
// one word long, compared at once; together they cover the whole text up to two words.
template <class Word>
[[gnu::always_inline]] inline bool SameEnds(const char* p, const char* q, std::size_t n) {
    Word p0, p1, q0, q1;
    std::memcpy(&p0, p, sizeof(Word));
    std::memcpy(&p1, p + n - sizeof(Word), sizeof(Word));
    std::memcpy(&q0, q, sizeof(Word));
    std::memcpy(&q1, q + n - sizeof(Word), sizeof(Word));
    return ((p0 ^ q0) | (p1 ^ q1)) == 0;
}

// Two strings hold the same text. Names, tags, sprites and clips are mostly short: up to 16
// characters they are compared here, a word or two from each end (overlapping), without a call.
[[gnu::always_inline]] inline bool SameText(const std::string& a, const std::string& b) {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n > 16) return std::memcmp(p, q, n) == 0;
    if (n >= 8) return SameEnds<std::uint64_t>(p, q, n);
    if (n >= 4) return SameEnds<std::uint32_t>(p, q, n);
    // 0 to 3 characters: the first, the middle and the last cover them all.
    return n == 0 || (p[0] == q[0] && p[n / 2] == q[n / 2] && p[n - 1] == q[n - 1]);
}

namespace detail {
// The copying itself, out of the way of the test that mostly finds nothing to copy.
template <class T>
[[gnu::noinline]] void CopyOver(T& to, const T& from) {
    to = from;
}
}  // namespace detail

// Helpers of such assignments: a string or list already equal to its source is left as it is,
// which costs less than copying it over again (a kept copy mostly still holds its template's).
[[gnu::always_inline]] inline void AssignIfChanged(std::string& to, const std::string& from) {
    if (!SameText(to, from)) detail::CopyOver(to, from);
}
// A list of strings of the same length is brought up to its source entry by entry.
[[gnu::always_inline]] inline void AssignIfChanged(std::vector<std::string>& to, const std::vector<std::string>& from) {
    const std::size_t n = to.size();
    if (n != from.size()) {
        detail::CopyOver(to, from);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) AssignIfChanged(to[i], from[i]);
}
// The same shared object (a clip, a controller) is left held as it is: no count taken and
// given back.
template <class T>
[[gnu::always_inline]] inline void AssignIfChanged(std::shared_ptr<T>& to, const std::shared_ptr<T>& from) {
    if (to != from) to = from;
}
template <class T>
[[gnu::always_inline]] inline void AssignIfChanged(std::vector<T>& to, const std::vector<T>& from) {
    if (to.size() != from.size() || !std::equal(to.begin(), to.end(), from.begin())) detail::CopyOver(to, from);
}

namespace detail {
// The component as a T, or null. A search asks this of component after component, most of
// them of another class, and dynamic_cast compares type names on every such miss; so the
// answer for each concrete class (and where its T part lies) is learnt once, by
// dynamic_cast, and kept per thread for the last few classes met.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        struct Known {
            const std::type_info* type;
            std::ptrdiff_t offset;  // of the T part from the Component part; kNotT: not a T
        };
        constexpr std::ptrdiff_t kNotT = PTRDIFF_MIN;
        static thread_local Known known[8];
        static thread_local unsigned replace;
        const std::type_info* type = &typeid(*c);
        for (const Known& k : known)
            if (k.type == type)
                return k.offset == kNotT ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + k.offset);
        T* t = dynamic_cast<T*>(c);
        known[replace++ % 8] = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotT};
        return t;
    }
}
}  // namespace detail

}  // namespace engine
