#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace engine::detail {

// Memory for scene objects, components and their lives. A game makes and destroys them by the
// hundred every move (a placeholder and a new piece for each cleared cell), in bursts far larger
// than the general allocator keeps at hand; each thread keeps the blocks it has freed, by size,
// and hands them out again. Blocks are ordinary allocations, so one freed on another thread
// than it was made on simply joins that thread's store. The sanitizer build allocates plainly,
// so a use after destruction is still caught there.
namespace store {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPooled = false;
#else
inline constexpr bool kPooled = true;
#endif

inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB are kept

// Per size, at most 256 KiB (and at least 64 blocks): a board's worth of pieces many times
// over, and a bound of 16 MiB a thread however the game allocates.
struct KeptTable {
    std::uint32_t of[kClasses];
    constexpr KeptTable() : of{} {
        for (std::size_t c = 0; c < kClasses; ++c) {
            const std::size_t bytes = c * kGrain;
            const std::size_t n = bytes == 0 ? 64 : (256u * 1024u) / bytes;
            of[c] = static_cast<std::uint32_t>(n < 64 ? 64 : n);
        }
    }
};
inline constexpr KeptTable kKept{};

struct FreeBlock {
    FreeBlock* next;
};

// Trivial to make and to end, so the paths below read it without a first-use check; the blocks
// it keeps are given back at the end of the thread (registered with the first block kept).
struct Store {
    FreeBlock* heads[kClasses];
    std::uint32_t counts[kClasses];
    bool releaseRegistered;
    bool gone;  // the thread is ending: blocks go straight back to the general allocator
};
extern constinit thread_local Store perThread;

constexpr std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

void* AllocateSlow(std::size_t size);
void FreeSlow(void* block, std::size_t size) noexcept;

}  // namespace store

// A kept block of the size when there is one, else the general allocator's.
inline void* AllocateObject(std::size_t size) {
    if constexpr (store::kPooled) {
        const std::size_t c = store::ClassOf(size);
        if (c < store::kClasses) {
            store::Store& s = store::perThread;
            if (store::FreeBlock* b = s.heads[c]) {
                s.heads[c] = b->next;
                --s.counts[c];
                return b;
            }
        }
    }
    return store::AllocateSlow(size);
}

inline void FreeObject(void* block, std::size_t size) noexcept {
    if constexpr (store::kPooled) {
        const std::size_t c = store::ClassOf(size);
        if (block && c < store::kClasses) {
            store::Store& s = store::perThread;
            if (s.counts[c] < store::kKept.of[c] && s.releaseRegistered && !s.gone) {
                auto* b = static_cast<store::FreeBlock*>(block);
                b->next = s.heads[c];
                s.heads[c] = b;
                ++s.counts[c];
                return;
            }
        }
    }
    store::FreeSlow(block, size);
}

// A counted hold on a T made in the store, which counts its holders in `holders`; the last
// holder to let go ends and frees it. The count is plain: an engine and all it holds live on
// one thread, and these holds are copied by the dozen in every board search and routine start.
template <class T>
class Counted {
public:
    Counted() = default;
    Counted(std::nullptr_t) noexcept {}
    explicit Counted(T* p) noexcept : p_(p) {
        if (p_) ++p_->holders;
    }
    static Counted Make() { return Counted(new (AllocateObject(sizeof(T))) T()); }
    Counted(const Counted& o) noexcept : Counted(o.p_) {}
    Counted(Counted&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Counted& operator=(const Counted& o) noexcept {
        Counted(o).swap(*this);
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept {
        Counted(static_cast<Counted&&>(o)).swap(*this);
        return *this;
    }
    ~Counted() {
        if (p_ && --p_->holders == 0) {
            p_->~T();
            FreeObject(p_, sizeof(T));
        }
    }

    void reset() noexcept { Counted().swap(*this); }
    void swap(Counted& o) noexcept {
        T* t = p_;
        p_ = o.p_;
        o.p_ = t;
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(const Counted& o) const noexcept { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

private:
    T* p_ = nullptr;
};

// An allocator over the same store, for the shared lives of objects (std::allocate_shared).
template <class T>
struct ObjectAllocator {
    using value_type = T;
    ObjectAllocator() = default;
    template <class U>
    ObjectAllocator(const ObjectAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateObject(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeObject(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ObjectAllocator<U>&) const { return true; }
};

}  // namespace engine::detail
