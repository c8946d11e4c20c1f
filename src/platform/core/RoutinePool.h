#pragma once
// Free lists for routine coroutine frames, one set per thread (routines live on the main loop, so in
// practice one set). Frames are rounded up to a size class; a freed frame goes back to its class's list
// and the next routine of that size reuses it, so steady-state routines take nothing from the heap.
#include <cstddef>

namespace gw::detail {

class RoutineFramePool {
  public:
    static void* allocate(std::size_t size);
    static void release(void* block, std::size_t size) noexcept;
    // Blocks this thread ever took from the heap (a figure that stops growing once routines settle).
    static std::size_t blocksFromHeap() noexcept;
};

} // namespace gw::detail
