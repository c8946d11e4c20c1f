#pragma once
// Counts Bullet's own aligned allocations (which bypass operator new) into gw::bench::allocationCount,
// alongside the counting operator new. Include it in exactly one file of the program.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "support/CountingAllocator.h"

namespace gw::bench {
inline void* countedBulletAllocation(std::size_t size) {
    ++allocationCount;
    return std::malloc(size);
}
// Bullet's default allocator is malloc, so swapping this in before any Bullet allocation keeps frees
// matched.
inline const bool bulletAllocationsCounted =
    (btAlignedAllocSetCustom(countedBulletAllocation, std::free), true);
} // namespace gw::bench
