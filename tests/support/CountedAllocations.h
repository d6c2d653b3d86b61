#pragma once

// Counts the heap allocations a program makes while `counting` is set. Include it in exactly
// one source file of a program: it replaces malloc, calloc and realloc there. The sanitizer
// build has its own allocator and counts nothing.

#include <cstddef>

namespace testing_support {
inline bool counting = false;
inline std::size_t allocations = 0;
}  // namespace testing_support

#if !defined(__SANITIZE_ADDRESS__)
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void* malloc(std::size_t n) {
    if (testing_support::counting) ++testing_support::allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t s) {
    if (testing_support::counting) ++testing_support::allocations;
    return __libc_calloc(n, s);
}
extern "C" void* realloc(void* p, std::size_t n) {
    if (testing_support::counting) ++testing_support::allocations;
    return __libc_realloc(p, n);
}
#endif
