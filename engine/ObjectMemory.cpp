/*
 * Takes what the header's inline paths cannot finish, and empties the thread's store when the
 * thread ends. A thread's first kept block comes through FreeSlow, which registers that release;
 * the inline path keeps blocks only afterwards.
 */
#include "engine/ObjectMemory.h"

namespace engine::detail::store {

constinit thread_local Store perThread{};

namespace {

struct StoreRelease {
    void Register() {}
    ~StoreRelease() {
        Store& s = perThread;
        // Set first, so blocks freed by later thread_local destructors are deleted, not kept
        // unreleased.
        s.gone = true;
        for (std::size_t c = 0; c < kClasses; ++c)
            while (FreeBlock* b = s.heads[c]) {
                s.heads[c] = b->next;
                ::operator delete(b);
            }
    }
};
thread_local StoreRelease release;

}  // namespace

void* AllocateSlow(std::size_t size) {
    const std::size_t c = ClassOf(size);
    // Made to the size of its class, so it can be kept for any size of the class once freed.
    if (kPooled && c < kClasses) return ::operator new(c * kGrain);
    return ::operator new(size);
}

void FreeSlow(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (kPooled && c < kClasses) {
        Store& s = perThread;
        if (!s.gone && s.counts[c] < kKept.of[c]) {
            if (!s.releaseRegistered) {
                s.releaseRegistered = true;
                // This use constructs the thread_local, which is what schedules its destructor;
                // the call itself does nothing.
                release.Register();
            }
            auto* b = static_cast<FreeBlock*>(block);
            b->next = s.heads[c];
            s.heads[c] = b;
            ++s.counts[c];
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace engine::detail::store
