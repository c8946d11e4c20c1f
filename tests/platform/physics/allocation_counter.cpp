/*
 * Gives tests the running allocation total, loaded from the counter in bench.
 */
#include "allocation_counter.h"

#include "support/BulletAllocationCounter.h"

namespace gw::test {
std::size_t allocationCount() { return static_cast<std::size_t>(bench::allocationCount.load()); }
} // namespace gw::test
