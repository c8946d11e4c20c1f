#pragma once
// Replaces the global operator new/delete of the one program (a test or a benchmark) that includes this
// header, so it can count heap allocations per frame or per query. Include it in exactly one file.
#include <atomic>
#include <cstdlib>
#include <new>

namespace gw::bench {
// Heap allocations since the program started.
inline std::atomic<long> allocationCount{0};

// Allocations per iteration of a loop that calls tick() at the end of each iteration, counted from
// the end of its first `warm` iterations (buffers and pools grow there).
class AllocationMeter {
  public:
    explicit AllocationMeter(long warm) : warm_(warm) {}
    void tick() {
        if (++n_ == warm_) before_ = allocationCount.load();
    }
    double perIteration() const {
        return n_ > warm_ ? double(allocationCount.load() - before_) / double(n_ - warm_) : 0.0;
    }

  private:
    long warm_, n_ = 0, before_ = 0;
};
} // namespace gw::bench

// Out of line, so g++ does not pair an inlined malloc/free with new/delete and warn.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++gw::bench::allocationCount;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment) {
    ++gw::bench::allocationCount;
    const auto a = static_cast<std::size_t>(alignment);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p; // a whole number of alignments
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment) {
    return operator new(size, alignment);
}
// The no-throw forms too (std::stable_sort's buffer takes one): left to the library, their blocks
// would come from another allocator than the one our delete frees into.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++gw::bench::allocationCount;
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment,
                                     const std::nothrow_t&) noexcept {
    ++gw::bench::allocationCount;
    const auto a = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}
[[gnu::noinline]] void* operator new[](std::size_t size, std::align_val_t alignment,
                                       const std::nothrow_t& tag) noexcept {
    return operator new(size, alignment, tag);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
