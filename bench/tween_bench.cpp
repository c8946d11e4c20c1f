// Cost of stepping tweens: 100 endless ping-pong pulses and 100 chains that start their next link
// from the completion callback (0.2 s links, like the panel buttons), on mixed clocks. Also counts
// heap allocations per step once the pool has grown (should be 0).
#include "platform/kits/tween/TweenPool.h"

#include <benchmark/benchmark.h>

#include "support/CountingAllocator.h"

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
    gw::bench::AllocationMeter meter(60); // after the first links have cycled
    for (auto _ : state) {
        b.pool.advance(1.0f / 60, 1.0f / 60);
        meter.tick();
    }
    state.counters["allocs_per_step"] = meter.perIteration();
    state.counters["tweens"] = b.pool.activeCount();
}
BENCHMARK(step200Tweens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
