#include "engine/ObjectMemory.h"

#include <algorithm>
#include <cstdint>

namespace engine::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;  // blocks up to 1 KiB are kept
// Per size, at most 256 KiB (and at least 64 blocks): a board's worth of pieces many times
// over, and a bound of 16 MiB a thread however the game allocates.
constexpr std::size_t KeptOf(std::size_t sizeClass) {
    const std::size_t bytes = sizeClass * kGrain;
    return bytes == 0 ? 64 : std::max<std::size_t>(64, (256u * 1024u) / bytes);
}
struct KeptTable {
    std::uint32_t of[kClasses];
    constexpr KeptTable() : of{} {
        for (std::size_t c = 0; c < kClasses; ++c) of[c] = static_cast<std::uint32_t>(KeptOf(c));
    }
};
constexpr KeptTable kKept{};

struct FreeBlock {
    FreeBlock* next;
};

// Trivial to make and to end, so the hot paths read it without a first-use check; the blocks it
// keeps are given back at the end of the thread by StoreRelease, registered with the first.
struct Store {
    FreeBlock* heads[kClasses];
    std::uint32_t counts[kClasses];
    bool releaseRegistered;
    bool gone;  // the thread is ending: blocks go straight back to the general allocator
};
constinit thread_local Store store{};

struct StoreRelease {
    void Register() {}
    ~StoreRelease() {
        Store& s = store;
        s.gone = true;
        for (std::size_t c = 0; c < kClasses; ++c)
            while (FreeBlock* b = s.heads[c]) {
                s.heads[c] = b->next;
                ::operator delete(b);
            }
    }
};
thread_local StoreRelease storeRelease;

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }

}  // namespace

void* AllocateObject(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (kPooled && c < kClasses) {
        Store& s = store;
        if (FreeBlock* b = s.heads[c]) {
            s.heads[c] = b->next;
            --s.counts[c];
            return b;
        }
        return ::operator new(c * kGrain);
    }
    return ::operator new(size);
}

void FreeObject(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (kPooled && c < kClasses) {
        Store& s = store;
        if (s.counts[c] < kKept.of[c] && !s.gone) {
            if (!s.releaseRegistered) [[unlikely]] {
                s.releaseRegistered = true;
                storeRelease.Register();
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

}  // namespace engine::detail
