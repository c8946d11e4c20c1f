/*
 * Drives a coroutine scheduler through hand-made frames and checks when routines resume, how
 * nested ones pass control back, and what stopping, exceptions and bad input leave behind. Small
 * coroutines write to counters, logs or traces that belong to the test body, so a test reads the
 * outcome after stepping. Starting a routine runs it up to its first wait; from then on the test
 * moves the clock, hands it to the scheduler and lets it resume what is due. Because frames are
 * counted by hand, most timing expectations are exact frame numbers rather than ranges.
 */
#include "platform/core/Routine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Steps frames by hand: real time advances by the frame time, game time by frame time x scale.
struct Frames {
    RoutineScheduler scheduler;
    RoutineClock clock;

    // The clock must reach the scheduler before resumeDue(), since the frame numbers that routines
    // record are read back from the scheduler. With scale 0 the frame number and real time still
    // advance while game time stays put.
    void step(double frameTime = 1.0 / 60.0, double scale = 1.0) {
        ++clock.frame;
        clock.realTime += frameTime;
        clock.gameTime += frameTime * scale;
        scheduler.setClock(clock);
        scheduler.resumeDue();
    }
};

// Counts live instances so a test sees every coroutine local destroyed.
struct Tracked {
    int* alive;
    explicit Tracked(int* counter) : alive(counter) { ++*alive; }
    // Copying is barred because a copy that skipped the counting constructor would still be
    // subtracted by the destructor and leave the count too low.
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --*alive; }
};

using test::LogCapture;

// Owners are told apart by address, not by value: two separate objects have different addresses
// even though both hold 0.
const int kOwnerA = 0, kOwnerB = 0;
const RoutineOwner ownerA = &kOwnerA, ownerB = &kOwnerB;

// Adds one entry per finished wait, so a complete run leaves as many entries as times. The
// pointers are kept in the coroutine frame and followed on later frames, so what they point to
// must still exist whenever the routine resumes.
Routine waitGame(float seconds, int times, std::vector<std::uint64_t>* resumedAt, const RoutineScheduler* s) {
    for (int i = 0; i < times; ++i) {
        co_await WaitSeconds{seconds};
        resumedAt->push_back(s->clock().frame);
    }
}

Routine waitReal(float seconds, bool* done) {
    co_await WaitRealSeconds{seconds};
    *done = true;
}

// The count goes up before the wait, so a fresh ticker stands at 1 after start() and at n + 1
// after n further frames.
Routine ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame{};
    }
}

struct GameWaitCase {
    double scale;
    float seconds;
    int times;
    std::uint64_t lastFrame; // 0: still waiting after kFrameLimit frames
};

// Each row has its own scheduler and clock. 0.1f is about 0.1000000015, so six frames of 1/60 fall
// short of it by some 1.5e-9; ten such waits end at frame 60 only if the due check tolerates that
// gap. At scale 1e-6 a frame adds about 1.67e-8 game seconds, which makes 1e-4 take 6000 frames
// and leaves 0.5 far out of reach.
TEST(RoutineWaits, GameTimeResumesOnFirstFrameThatReachesTarget) {
    constexpr std::uint64_t kFrameLimit = 10000;
    const GameWaitCase cases[] = {
        {1.0, 0.5f, 1, 30},     // 30 sums of 1/60 land a hair under 0.5 in double
        {1.0, 0.1f, 10, 60},    // back-to-back waits do not drift: 0.1f is above 0.1
        {1.0, 0.0f, 3, 3},      // zero still takes a frame each
        {1.0, -2.0f, 1, 1},     // negative reads as zero
        {0.5, 0.5f, 1, 60},     // slowed down
        {0.0, 0.5f, 1, 0},      // frozen: game time stands still
        {1e-6, 1e-4f, 1, 6000}, // crawling, but it gets there
        {1e-6, 0.5f, 1, 0},     // crawling: nowhere near after 10000 frames
    };
    for (const GameWaitCase& c : cases) {
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " seconds " + std::to_string(c.seconds));
        Frames f;
        std::vector<std::uint64_t> resumedAt;
        const RoutineId id =
            f.scheduler.start(waitGame(c.seconds, c.times, &resumedAt, &f.scheduler), ownerA);
        // The frame limit ends the loop for the rows whose routine stays suspended, such as the
        // one at scale 0.
        while (f.scheduler.isRunning(id) && f.clock.frame < kFrameLimit)
            f.step(1.0 / 60.0, c.scale);
        if (c.lastFrame == 0) {
            EXPECT_TRUE(resumedAt.empty());
            EXPECT_TRUE(f.scheduler.isRunning(id));
        } else {
            // An ASSERT, because back() on an empty vector is undefined: the size has to hold
            // before the next line runs.
            ASSERT_EQ(resumedAt.size(), static_cast<std::size_t>(c.times));
            EXPECT_EQ(resumedAt.back(), c.lastFrame);
            EXPECT_FALSE(f.scheduler.isRunning(id));
        }
    }
}

TEST(RoutineWaits, NeverResumesInTheFrameItSuspended) {
    Frames f;
    int ticks = 0;
    f.scheduler.start(ticker(&ticks), ownerA);
    EXPECT_EQ(ticks, 1);     // first step at once
    f.scheduler.resumeDue(); // same frame: nothing
    EXPECT_EQ(ticks, 1);
    for (int frame = 1; frame <= 5; ++frame) {
        f.step();
        f.scheduler.resumeDue(); // a second pass in the same frame does not resume again
        EXPECT_EQ(ticks, frame + 1);
    }

    std::vector<std::uint64_t> resumedAt;
    f.clock.gameTime += 100; // long past any target, but still the frame it suspended in
    f.scheduler.setClock(f.clock);
    f.scheduler.start(waitGame(0.0f, 1, &resumedAt, &f.scheduler), ownerA);
    f.scheduler.resumeDue();
    EXPECT_TRUE(resumedAt.empty());
    // Moving on to frame 6 is enough to release the zero wait; the frame number was holding it
    // back, not the elapsed time.
    f.step();
    EXPECT_EQ(resumedAt, std::vector<std::uint64_t>{f.clock.frame});
}

// Both routines ask for half a second, each on its own clock. The real one ends at frame 30.
// Another 100 frames pass with game time still at 0, so the game wait needs 30 more at normal
// speed and ends at 130 + 30 = 160.
TEST(RoutineWaits, RealTimeGoesOnWhileGameTimeStandsStill) {
    Frames f;
    bool realDone = false;
    std::vector<std::uint64_t> gameResumedAt;
    f.scheduler.start(waitReal(0.5f, &realDone), ownerA);
    const RoutineId game = f.scheduler.start(waitGame(0.5f, 1, &gameResumedAt, &f.scheduler), ownerA);
    for (int i = 0; i < 29; ++i)
        f.step(1.0 / 60.0, 0.0);
    EXPECT_FALSE(realDone);
    f.step(1.0 / 60.0, 0.0);
    EXPECT_TRUE(realDone);
    for (int i = 0; i < 100; ++i)
        f.step(1.0 / 60.0, 0.0);
    EXPECT_TRUE(gameResumedAt.empty());
    EXPECT_TRUE(f.scheduler.isRunning(game));
    for (int i = 0; i < 30; ++i)
        f.step(1.0 / 60.0, 1.0); // thawed: the full half second is still owed
    EXPECT_EQ(gameResumedAt, std::vector<std::uint64_t>{160});
}

using Trace = std::vector<std::pair<std::string, std::uint64_t>>;

Routine inner(Trace* t, const RoutineScheduler* s) {
    t->emplace_back("inner begins", s->clock().frame);
    co_await WaitSeconds{0.1f};
    t->emplace_back("inner ends", s->clock().frame);
}

Routine middle(Trace* t, const RoutineScheduler* s) {
    t->emplace_back("middle begins", s->clock().frame);
    Routine child = inner(t, s);
    // Awaits a named Routine, while outer() awaits a temporary; both forms run the child and
    // continue here once it has ended.
    co_await child;
    t->emplace_back("middle ends", s->clock().frame);
}

Routine outer(Trace* t, const RoutineScheduler* s) {
    t->emplace_back("outer begins", s->clock().frame);
    co_await middle(t, s);
    t->emplace_back("outer resumes", s->clock().frame);
    co_await NextFrame{};
    t->emplace_back("outer ends", s->clock().frame);
}

// Starting the outermost routine runs all three down to the innermost wait within frame 0. Six
// frames of 1/60 make up the 0.1 s, and middle and outer then go on in that same frame 6 instead
// of losing a frame per level. NextFrame puts the end at 7, and the frames left up to 10 show that
// nothing follows.
TEST(RoutineNesting, ThreeDeepChainWaitsOnItsInnermostFrame) {
    Frames f;
    Trace trace;
    const RoutineId id = f.scheduler.start(outer(&trace, &f.scheduler), ownerA);
    for (int i = 0; i < 10; ++i)
        f.step();
    const Trace expected = {{"outer begins", 0}, {"middle begins", 0}, {"inner begins", 0}, {"inner ends", 6},
                            {"middle ends", 6},  {"outer resumes", 6}, {"outer ends", 7}};
    EXPECT_EQ(trace, expected);
    EXPECT_FALSE(f.scheduler.isRunning(id));
    EXPECT_EQ(f.scheduler.count(), 0u);
}

Routine finishesAtOnce(const void** lowest, const void** highest) {
    // The address of the current stack frame serves as a measure of stack depth. The null checks
    // below let the first call set both bounds.
    const void* here = __builtin_frame_address(0);
    if (!*lowest || here < *lowest) *lowest = here;
    if (!*highest || here > *highest) *highest = here;
    co_return;
}

Routine manyChildren(long iterations, long* done, const void** lowest, const void** highest) {
    for (long i = 0; i < iterations; ++i) {
        co_await finishesAtOnce(lowest, highest);
        ++*done;
    }
}

// If each finished child resumed its parent through a nested call, the stack would grow with the
// iterations and the two recorded addresses would move apart. A million rounds would also be
// likely to exhaust it.
TEST(RoutineNesting, ChildrenFinishingAtOnceKeepTheStackFlatAndReuseFrames) {
    Frames f;
    long done = 0;
    const void* lowest = nullptr;
    const void* highest = nullptr;
    const std::size_t heapBlocksBefore = detail::RoutineFramePool::blocksFromHeap();
    f.scheduler.start(manyChildren(1'000'000, &done, &lowest, &highest), ownerA);
    EXPECT_EQ(done, 1'000'000);
    EXPECT_EQ(lowest, highest); // every child ran at the same stack depth
    // Two blocks are enough: one for the frame of manyChildren and one that the children use in
    // turn. The check takes a difference because the count is static and may already be above zero
    // when this test starts.
    EXPECT_LE(detail::RoutineFramePool::blocksFromHeap() - heapBlocksBefore, 2u);
    EXPECT_EQ(f.scheduler.count(), 0u);
}

// Loops until it is stopped, so its Tracked goes away only when the coroutine frame is destroyed
// from outside.
Routine patrolLeg(int* alive, int* steps) {
    Tracked local(alive);
    for (;;) {
        ++*steps;
        co_await NextFrame{};
    }
}

Routine patrolRoute(int* alive, int* steps) {
    Tracked local(alive);
    co_await patrolLeg(alive, steps);
}

// Top of a three-level chain with one Tracked per level, so a running patrol adds 3 to alive.
Routine patrol(int* alive, int* steps) {
    Tracked local(alive);
    co_await patrolRoute(alive, steps);
}

TEST(RoutineStop, StopAllAndStopByNameEndWholeChainsOfThatOwnerOnly) {
    // The counters outlive the scheduler, whose teardown ends the routines still holding them.
    int alive = 0;
    int stepsA = 0, lookSteps = 0, stepsB = 0;
    Frames f;
    const RoutineId patrolA = f.scheduler.start(patrol(&alive, &stepsA), ownerA, "patrol");
    const RoutineId lookA = f.scheduler.start(patrolLeg(&alive, &lookSteps), ownerA, "look");
    const RoutineId patrolB = f.scheduler.start(patrol(&alive, &stepsB), ownerB, "patrol");
    f.step();
    // 3 for A's patrol, 1 for its look routine and 3 for B's patrol. The scheduler's count below
    // is 3, because it takes a whole chain as one routine.
    EXPECT_EQ(alive, 7);
    EXPECT_EQ(f.scheduler.count(), 3u);

    f.scheduler.stopByName(ownerA, "patrol");
    EXPECT_EQ(alive, 4); // the root and both children of A's patrol
    EXPECT_FALSE(f.scheduler.isRunning(patrolA));
    EXPECT_TRUE(f.scheduler.isRunning(lookA));
    EXPECT_TRUE(f.scheduler.isRunning(patrolB));
    EXPECT_EQ(f.scheduler.countOf(ownerA), 1u);

    f.scheduler.stopByName(ownerA, "patro"); // names match whole
    EXPECT_EQ(f.scheduler.countOf(ownerA), 1u);

    f.scheduler.stopAll(ownerA);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(f.scheduler.countOf(ownerA), 0u);
    EXPECT_EQ(f.scheduler.countOf(ownerB), 1u);

    const int before = stepsB;
    f.step();
    // One step ran at the start and one in the first frame. A's patrol was stopped before this
    // second frame, so it stays at 2 while B's goes on.
    EXPECT_EQ(stepsA, 2);
    EXPECT_EQ(stepsB, before + 1);

    f.scheduler.stop(patrolB);
    f.scheduler.stop(patrolB); // a stale id is harmless
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scheduler.count(), 0u);

    // A slot reused by a new routine does not answer to the old id.
    const RoutineId reused = f.scheduler.start(patrolLeg(&alive, &lookSteps), ownerA);
    // Equal indexes give the next check its meaning: the old and new ids share a slot, so
    // something besides the index has to tell them apart.
    EXPECT_EQ(reused.index, lookA.index);
    f.step();
    f.scheduler.stop(lookA);
    EXPECT_TRUE(f.scheduler.isRunning(reused));

    {
        RoutineScheduler scoped;
        scoped.start(patrol(&alive, &stepsA), ownerA);
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 1); // the scheduler's end destroys what still runs
}

Routine stopsItself(RoutineScheduler* s, const RoutineId* self, int* alive, std::vector<std::string>* log) {
    Tracked local(alive);
    // The id behind self is assigned when start() returns, after this first step has suspended.
    // Waiting here before reading it is what makes the stop below hit this routine.
    co_await NextFrame{};
    // The routine is still executing, so its frame must survive this call. The local is counted as
    // alive on the next line, and the frame goes once the following co_await gives control back.
    s->stop(*self);
    log->push_back(*alive == 1 ? "after stop, locals intact" : "locals gone");
    co_await NextFrame{};
    log->push_back("resumed after stop");
}

Routine stopsOwnerAtOnce(RoutineScheduler* s, int* alive) {
    Tracked local(alive);
    s->stopAll(ownerA);
    co_await NextFrame{};
}

Routine stopsOwnerLater(RoutineScheduler* s, int* alive) {
    Tracked local(alive);
    co_await NextFrame{};
    s->stopAll(ownerA);
    co_await NextFrame{};
}

TEST(RoutineStop, StoppingFromInsideEndsOnlyAfterControlReturns) {
    Frames f;
    int alive = 0;
    std::vector<std::string> log;
    RoutineId self;
    self = f.scheduler.start(stopsItself(&f.scheduler, &self, &alive, &log), ownerA);
    f.step();
    EXPECT_EQ(log, std::vector<std::string>{"after stop, locals intact"});
    EXPECT_EQ(alive, 0);
    f.step();
    EXPECT_EQ(log.size(), 1u);

    // Stopping its own owner inside the first step, i.e. inside start().
    const RoutineId first = f.scheduler.start(stopsOwnerAtOnce(&f.scheduler, &alive), ownerA);
    // The routine has already ended by the time the caller gets its id, so a returned id does not
    // mean something is running.
    EXPECT_FALSE(f.scheduler.isRunning(first));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scheduler.count(), 0u);

    // During resumeDue: the first routine stops its owner, including a later sibling due this frame.
    int ticks = 0, otherTicks = 0;
    // The order of these starts matters: the stopper resumes before its sibling in the same pass.
    // The sibling therefore keeps the 1 from its own start, while the other owner's ticker reaches
    // 2.
    f.scheduler.start(stopsOwnerLater(&f.scheduler, &alive), ownerA);
    f.scheduler.start(ticker(&ticks), ownerA);
    f.scheduler.start(ticker(&otherTicks), ownerB);
    f.step();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(otherTicks, 2);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scheduler.count(), 1u);
}

Routine throwsAfterWait(int* alive) {
    Tracked local(alive);
    co_await WaitSeconds{0.1f};
    throw std::runtime_error("target is gone");
}

// There is no try block here, so the child's exception leaves through the co_await and destroys
// this local on its way out.
Routine callsThrower(int* alive) {
    Tracked local(alive);
    co_await throwsAfterWait(alive);
}

// The unreachable co_return is what makes this a coroutine. Without it the exception would be
// thrown while the argument of start() is being evaluated, outside the scheduler.
Routine throwsAtOnce() {
    throw std::runtime_error("nothing to aim at");
    co_return;
}

TEST(RoutineErrors, ExceptionEndsThatChainWithOneErrorLine) {
    LogCapture capture;
    Frames f;
    int alive = 0, ticks = 0;
    const RoutineId boom = f.scheduler.start(callsThrower(&alive), ownerA, "boom");
    f.scheduler.start(ticker(&ticks), ownerA, "tick");
    for (int i = 0; i < 10; ++i)
        f.step();
    EXPECT_FALSE(f.scheduler.isRunning(boom));
    EXPECT_EQ(alive, 0);
    // One step at the start plus ten frames: the chain that failed at frame 6 did not cost its
    // neighbour a frame.
    EXPECT_EQ(ticks, 11);
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find("boom"), std::string::npos);
    EXPECT_NE(capture.errors()[0].find("target is gone"), std::string::npos);

    const RoutineId early = f.scheduler.start(throwsAtOnce(), ownerA);
    EXPECT_FALSE(f.scheduler.isRunning(early));
    ASSERT_EQ(capture.errors().size(), 2u);
    EXPECT_NE(capture.errors()[1].find("nothing to aim at"), std::string::npos);
    EXPECT_EQ(f.scheduler.count(), 1u);
}

TEST(RoutineErrors, BadInputIsLoggedAndLosesNothing) {
    LogCapture capture;
    Frames f;
    EXPECT_FALSE(f.scheduler.start(Routine{}, ownerA, "empty"));
    EXPECT_EQ(capture.errors().size(), 1u);

    std::vector<std::uint64_t> resumedAt;
    // The error is logged during start(), as the first step reaches the wait. The wait then acts
    // like one of zero length and ends at frame 1, where a plain comparison with NaN would be
    // false forever.
    f.scheduler.start(waitGame(std::nanf(""), 1, &resumedAt, &f.scheduler), ownerA, "nan");
    EXPECT_EQ(capture.errors().size(), 2u);
    f.step();
    EXPECT_EQ(resumedAt, std::vector<std::uint64_t>{1});
}

Routine spawnsTicker(RoutineScheduler* s, int* ticks, RoutineId* spawned) {
    co_await NextFrame{};
    *spawned = s->start(ticker(ticks), ownerB, "spawned");
}

// The ticker is started while resumeDue() is still at work. It gets its first step from start()
// and must not be picked up again by the same pass, which would make ticks 2. The count of 1 is
// the ticker alone, as the spawner has ended.
TEST(RoutineScheduling, StartedDuringResumeRunsFirstStepOnlyUntilNextFrame) {
    Frames f;
    int ticks = 0;
    RoutineId spawned;
    f.scheduler.start(spawnsTicker(&f.scheduler, &ticks, &spawned), ownerA);
    f.step();
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(f.scheduler.isRunning(spawned));
    EXPECT_EQ(f.scheduler.count(), 1u);
    f.step();
    EXPECT_EQ(ticks, 2);
}

} // namespace
} // namespace gw
