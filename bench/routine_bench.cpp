// The routine scheduler's per-frame cost: many routines waiting, checked and resumed once per frame.
#include <benchmark/benchmark.h>

#include "platform/core/Routine.h"
#include "support/CountingAllocator.h"

namespace {

using gw::NextFrame;
using gw::Routine;
using gw::RoutineClock;
using gw::RoutineScheduler;
using gw::WaitSeconds;

// Only its address matters: it is the owner handed to the scheduler for every routine.
const int kOwner = 0;

// The counter is held by raw pointer across suspensions, so it must outlive the scheduler that
// holds the routine.
Routine guardLoop(float offset, long* resumes) {
    co_await WaitSeconds{offset}; // spread the resumes over the frames like a real scene does
    for (;;) {
        ++*resumes;
        co_await WaitSeconds{0.3f};
    }
}

Routine everyFrame(long* resumes) {
    for (;;) {
        ++*resumes;
        co_await NextFrame{};
    }
}

// resumes refers to the counter that the routines themselves increment, so each read here sees the
// current total.
void runFrames(benchmark::State& state, RoutineScheduler& scheduler, long routines, const long& resumes) {
    RoutineClock clock;
    // 60 frames make one second, longer than the largest start offset (17 / 60 s) plus two waits
    // of 0.3 s, so every guard is past its first wait before timing starts.
    for (int warm = 0; warm < 60; ++warm) {
        ++clock.frame;
        clock.gameTime += 1.0 / 60.0;
        clock.realTime += 1.0 / 60.0;
        // The clock goes in before resumeDue, so the waits are checked against the new frame
        // rather than the previous one.
        scheduler.setClock(clock);
        scheduler.resumeDue();
    }
    const long resumesBefore = resumes;
    for (auto _ : state) {
        ++clock.frame;
        clock.gameTime += 1.0 / 60.0;
        clock.realTime += 1.0 / 60.0;
        scheduler.setClock(clock);
        scheduler.resumeDue();
    }
    const double frames = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * routines);
    // Rate and invert together give elapsed time divided by frames times routines: a 1 ms frame
    // with 10000 routines shows as 100 ns.
    state.counters["per_routine"] = benchmark::Counter(
        frames * static_cast<double>(routines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["resumes_per_frame"] = static_cast<double>(resumes - resumesBefore) / frames;

    // Outside the timed loop, so the benchmark's own bookkeeping is not counted.
    const long allocationsBefore = gw::bench::allocationCount.load();
    for (int frame = 0; frame < 600; ++frame) {
        ++clock.frame;
        clock.gameTime += 1.0 / 60.0;
        clock.realTime += 1.0 / 60.0;
        scheduler.setClock(clock);
        scheduler.resumeDue();
    }
    state.counters["heap_allocs_in_600_frames"] =
        static_cast<double>(gw::bench::allocationCount.load() - allocationsBefore);
}

void BM_WaitGameSeconds(benchmark::State& state) {
    // resumes is declared before the scheduler and so destroyed after it, which keeps the pointer
    // inside the routines valid. Offsets run from 0 to 17 frames, so roughly an eighteenth of the
    // guards wake in each frame.
    const long routines = state.range(0);
    long resumes = 0;
    RoutineScheduler scheduler;
    for (long i = 0; i < routines; ++i)
        scheduler.start(guardLoop(static_cast<float>(i % 18) / 60.0f, &resumes), &kOwner, "guard");
    runFrames(state, scheduler, routines, resumes);
}
BENCHMARK(BM_WaitGameSeconds)->Arg(10000);

// The heaviest case for the scheduler: no routine is ever left waiting, so each frame resumes all
// of them.
void BM_ResumeEveryFrame(benchmark::State& state) {
    const long routines = state.range(0);
    long resumes = 0;
    RoutineScheduler scheduler;
    for (long i = 0; i < routines; ++i)
        scheduler.start(everyFrame(&resumes), &kOwner, "tick");
    runFrames(state, scheduler, routines, resumes);
}
BENCHMARK(BM_ResumeEveryFrame)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
