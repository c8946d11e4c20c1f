// The frame loop's own cost: behaviours' per-frame calls beside a bare loop of virtual calls,
// repeating named calls, and heap allocations per steady-state frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "support/CountingAllocator.h"

using gw::bench::allocationCount;

namespace {

int gSink = 0;

class Empty : public gw::Behaviour {
  public:
    void update() override { ++gSink; }
    void lateUpdate() override { ++gSink; }
    void onGUI() override { ++gSink; }
};

class Repeater : public gw::Behaviour {
  public:
    Repeater() { exposeCall("tick", &Repeater::tick); }
    void tick() { ++gSink; }
};

// Times steady-state engine frames, after 30 to warm up, with the heap allocations they make.
void timeFrames(benchmark::State& state, gw::Engine& engine) {
    for (int i = 0; i < 30; ++i)
        engine.step(1.0f / 60);
    long before = allocationCount;
    for (auto _ : state)
        engine.step(1.0f / 60);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocationCount - before), benchmark::Counter::kAvgIterations);
}

// Nanoseconds per behaviour callback: three a behaviour each iteration.
void reportNsPerCall(benchmark::State& state) {
    state.counters["ns/call"] =
        benchmark::Counter(static_cast<double>(state.range(0) * 3),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One engine frame with N behaviours: 3 callbacks each (update, late, GUI).
void BM_BehaviourFrame(benchmark::State& state) {
    gw::Engine engine(1);
    gw::Scene& scene = engine.startEmptyScene();
    for (int i = 0; i < state.range(0); ++i)
        scene.createObject("o").addComponent<Empty>();
    timeFrames(state, engine);
    reportNsPerCall(state);
}
BENCHMARK(BM_BehaviourFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same behaviours called straight from a bare array, three virtual calls each, with none of the
// engine's checks: what the frame loop is measured against.
void BM_BareVirtualLoop(benchmark::State& state) {
    gw::Engine engine(1);
    gw::Scene& scene = engine.startEmptyScene();
    std::vector<gw::Behaviour*> objects;
    for (int i = 0; i < state.range(0); ++i)
        objects.push_back(&scene.createObject("o").addComponent<Empty>());
    for (auto _ : state) {
        for (gw::Behaviour* b : objects) {
            benchmark::DoNotOptimize(b); // keep the call virtual, as the engine's is
            b->update();
        }
        for (gw::Behaviour* b : objects) {
            benchmark::DoNotOptimize(b);
            b->lateUpdate();
        }
        for (gw::Behaviour* b : objects) {
            benchmark::DoNotOptimize(b);
            b->onGUI();
        }
    }
    reportNsPerCall(state);
}
BENCHMARK(BM_BareVirtualLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 1,000 behaviours each with a repeating named call every 0.1 s (about one in six due per frame).
void BM_RepeatingCalls(benchmark::State& state) {
    gw::Engine engine(1);
    gw::Scene& scene = engine.startEmptyScene();
    for (int i = 0; i < state.range(0); ++i) {
        auto& r = scene.createObject("r").addComponent<Repeater>();
        r.invokeRepeating("tick", 0.001f * static_cast<float>(i % 100), 0.1f);
    }
    timeFrames(state, engine);
}
BENCHMARK(BM_RepeatingCalls)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
