#pragma once
// Counts heap allocations made through operator new and through Bullet's allocator, so tests can
// assert that a query allocates nothing.
#include <cstddef>

namespace gw::test {

std::size_t allocationCount();

// Allocations made while the scope is alive.
class AllocationScope {
  public:
    AllocationScope() : start_(allocationCount()) {}
    std::size_t count() const { return allocationCount() - start_; }

  private:
    std::size_t start_;
};

} // namespace gw::test
