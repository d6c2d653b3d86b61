#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>

#include "engine/CopyMap.h"
#include "engine/ObjectMemory.h"

namespace engine {

namespace detail {
// Shared by an object and every Ref to it; cleared when the object is destroyed, so a Ref
// never points at freed memory. An engine and all it holds live on one thread (engines on
// other threads have objects of their own), so the count needs no atomic update: a Ref is
// copied by the dozen in every search of the board.
struct Life {
    bool alive = true;
    std::uint32_t holders = 0;
};

// A counted hold on a Life; the last holder to let go frees it.
using LifeHandle = Counted<Life>;
}  // namespace detail

// Thrown when a null Ref is dereferenced. The engine catches it around every component
// callback and routine step and logs it as an exception, so the game goes on.
class NullReference : public std::logic_error {
public:
    NullReference() : std::logic_error("The object of this reference has been destroyed or was never set") {}
};

// Base of scene objects and components: the identity a Ref watches.
class Object {
public:
    Object() : life_(NewLife()) {}
    // A copy is a new object with a life of its own.
    Object(const Object&) : life_(NewLife()) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { life_->alive = false; }

    // Objects and components come and go by the hundred each move: their memory is kept for
    // reuse (engine/ObjectMemory.h). Over-aligned classes take the general allocator's.
    static void* operator new(std::size_t size) { return detail::AllocateObject(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::FreeObject(p, size); }
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept { ::operator delete(p, a); }

    const detail::LifeHandle& Life() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }
    // A dead object made over into a new one (engine/Engine.cpp, kept copies): a life of its
    // own, so every Ref to what it was still reads as null. A life no one else holds any more
    // (no Ref, no routine) is simply taken up again: nothing is left that could tell the two
    // apart, and a kept copy mostly has no holder left by the time it is made over.
    void Renew() {
        if (life_->holders == 1)
            life_->alive = true;
        else
            life_ = NewLife();
    }

private:
    static detail::LifeHandle NewLife() { return detail::LifeHandle::Make(); }
    detail::LifeHandle life_;
};

// The way to hold a scene object or component across frames: reads as null once the target
// is destroyed (at the end of the frame of Destroy) or its scene is unloaded.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? static_cast<const Object*>(p)->Life() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return get() != nullptr; }

    // Same target, whether or not it is still alive.
    template <class U>
    bool operator==(const Ref<U>& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void reset() { ptr_ = nullptr; life_.reset(); }

private:
    T* Checked() const {
        T* p = get();
        if (!p) throw NullReference();
        return p;
    }

    T* ptr_ = nullptr;
    detail::LifeHandle life_;
};

// Casts a Ref down the hierarchy; null when the target is of another type.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
    return Ref<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace engine
