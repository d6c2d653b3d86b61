#pragma once

#include <cstddef>
#include <new>

namespace engine::detail {

// Memory for scene objects, components and their lives. A game makes and destroys them by the
// hundred every move (a placeholder and a new piece for each cleared cell), in bursts far larger
// than the general allocator keeps at hand; each thread keeps the blocks it has freed, by size,
// and hands them out again. Blocks are ordinary allocations, so one freed on another thread
// than it was made on simply joins that thread's store. The sanitizer build allocates plainly,
// so a use after destruction is still caught there.
void* AllocateObject(std::size_t size);
void FreeObject(void* block, std::size_t size) noexcept;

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
