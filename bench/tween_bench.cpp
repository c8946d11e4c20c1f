// Cost of stepping tweens: 100 endless ping-pong pulses and 100 chains that start their next link
// from the completion callback (0.2 s links, like the panel buttons), on mixed clocks. Also counts
// heap allocations per step once the pool has grown (should be 0).
#include "platform/kits/tween/TweenPool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation of the program is counted; GCC takes the malloc/free pair below for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Bench {
    gw::TweenPool pool;
    gw::Vec3 values[200];

    void link(int i) {
        pool.start({std::uint32_t(i + 1), 1}, gw::Vec3::zero(), gw::Vec3::one(), 0.2f,
                   [this, i](gw::Vec3 v) { return values[i] = v, true; })
            .setEase(gw::Ease::OutBounce)
            .setUnscaledTime()
            .setOnComplete([this, i] { link(i); });
    }
};

void step200Tweens(benchmark::State& state) {
    Bench b;
    for (int i = 0; i < 100; ++i)
        b.pool
            .start({std::uint32_t(i + 1), 1}, gw::Vec3::one(), gw::Vec3(0.95f, 0.95f, 0.95f), 0.75f,
                   [&b, i](gw::Vec3 v) { return b.values[i] = v, true; })
            .setPingPong();
    for (int i = 100; i < 200; ++i)
        b.link(i);
    long step = 0;
    long allocationsBefore = 0;
    for (auto _ : state) {
        if (step == 60) allocationsBefore = allocations.load(); // after the first links have cycled
        b.pool.advance(1.0f / 60, 1.0f / 60);
        ++step;
    }
    state.counters["allocs_per_step"] =
        step > 60 ? double(allocations.load() - allocationsBefore) / double(step - 60) : 0.0;
    state.counters["tweens"] = b.pool.activeCount();
}
BENCHMARK(step200Tweens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
