#pragma once
// Replaces the global operator new/delete of the one program (a test or a benchmark) that includes this
// header, so it can count heap allocations per frame or per query. Include it in exactly one file.
#include <atomic>
#include <cstdlib>
#include <new>

namespace gw::bench {
// Heap allocations since the program started.
inline std::atomic<long> allocationCount{0};
} // namespace gw::bench

// Out of line, so g++ does not pair an inlined malloc/free with new/delete and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++gw::bench::allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
