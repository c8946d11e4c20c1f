// Clocks, routines owned by behaviours, and named calls, as the frame loop runs them.
#include <gtest/gtest.h>

#include "platform/core/EngineSystem.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Records when its calls and routines ran, so tests can check times afterwards. The two finish
// times begin at -1, and a negative value means the routine has not got that far.
class Ticker : public Behaviour {
  public:
    const char* typeName() const override { return "Ticker"; }
    // These strings are the names that the tests pass to invoke(), invokeRepeating() and
    // sendMessage(), so they have to match exactly.
    Ticker() {
        exposeCall("tick", &Ticker::tick);
        exposeCall("once", &Ticker::once);
    }
    void tick() { ticks.push_back(engine().time().time); }
    void once() { ++onceCount; }
    Routine waitGame(float seconds) {
        co_await WaitSeconds{seconds};
        doneAt = engine().time().time;
    }
    // Notes both clocks, because at time scale 0 game time cannot show when the wait ended.
    Routine waitReal(float seconds) {
        co_await WaitRealSeconds{seconds};
        doneAt = engine().time().time;
        realDoneAt = engine().time().realtimeSinceStartup;
    }
    // Parent and child set the same flag, so a flag that stays false shows that neither got past
    // the ten-second wait.
    Routine chain() {
        co_await inner();
        innerFinished = true;
    }
    Routine inner() {
        co_await WaitSeconds{10};
        innerFinished = true;
    }
    Routine instant() { co_return; }
    // Never waits: every step awaits a child that finishes at once.
    Routine busy() {
        for (;;) {
            co_await instant();
            ++busySteps;
        }
    }
    std::vector<double> ticks;
    int onceCount = 0;
    double doneAt = -1, realDoneAt = -1;
    bool innerFinished = false;
    long busySteps = 0;
};

class TimingTest : public test::EngineFixture {
  protected:
    // Creates the object and its component on first use, then returns that same component, so
    // repeated calls within a test share one record.
    Ticker& ticker() {
        if (!t_) t_ = &create("T").addComponent<Ticker>();
        return *t_;
    }
    Ticker* t_ = nullptr;
};

struct ScaleCase {
    float scale;
    bool finishedWithinTwoSeconds;
};

class RoutineScaleTest : public TimingTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(RoutineScaleTest, GameTimeWaitFollowsTheScale) {
    engine.setTimeScale(GetParam().scale);
    ticker().startRoutine(ticker().waitGame(1.0f), "wait");
    stepSeconds(2.0f);
    // Two real seconds give 2 game seconds at scale 1, none at scale 0 and 2e-6 at the smallest
    // scale, so one of the three cases can finish a one-second wait.
    EXPECT_EQ(ticker().doneAt >= 0, GetParam().finishedWithinTwoSeconds);
    if (GetParam().scale == 1.0f) {
        // A wait ends on a frame, so it may be late by up to one frame of 1/60 s; the 1e-6 leaves
        // room for rounding.
        EXPECT_NEAR(ticker().doneAt, 1.0, 1.0 / 60 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, RoutineScaleTest,
                         ::testing::Values(ScaleCase{1.0f, true}, ScaleCase{0.0f, false},
                                           ScaleCase{0.000001f, false}));

// At this scale, 1e-5 game seconds take about 10 real seconds. The checks sit on either side of
// that, at 5 and at 11.
TEST_F(TimingTest, CrawlingTimeScaleStillAdvances) {
    engine.setTimeScale(0.000001f);
    ticker().startRoutine(ticker().waitGame(0.00001f), "wait");
    stepSeconds(5.0f); // 5 real seconds are 5e-6 game seconds: not yet
    EXPECT_LT(ticker().doneAt, 0);
    stepSeconds(6.0f);
    EXPECT_GT(ticker().doneAt, 0);
}

TEST_F(TimingTest, RealTimeWaitRunsAtTimeScaleZero) {
    engine.setTimeScale(0);
    ticker().startRoutine(ticker().waitReal(2.5f));
    stepSeconds(2.4f);
    EXPECT_LT(ticker().realDoneAt, 0);
    stepSeconds(0.2f);
    EXPECT_NEAR(ticker().realDoneAt, 2.5, 1.0 / 60 + 1e-6);
    // The wait ended although game time never left zero, so it cannot have been measured on the
    // game clock.
    EXPECT_EQ(engine.time().time, 0.0);
}

TEST_F(TimingTest, StopByNameEndsTheNestedChainAndDeactivationStopsAll) {
    ticker().startRoutine(ticker().chain(), "chain");
    stepFrames(2);
    // The parent is waiting on its child at this point, yet the pair counts as one routine of this
    // owner.
    EXPECT_EQ(engine.routines().countOf(&ticker()), 1u);
    ticker().stopRoutine("chain");
    EXPECT_EQ(engine.routines().countOf(&ticker()), 0u);
    ticker().startRoutine(ticker().chain(), "chain");
    ticker().object().setActive(false);
    EXPECT_EQ(engine.routines().countOf(&ticker()), 0u);
    // Longer than the ten-second wait, so a chain that had survived either kind of stop would have
    // set the flag by now.
    stepSeconds(11);
    EXPECT_FALSE(ticker().innerFinished);
}

// Disabling the component differs from deactivating its object, which ends the routines: here the
// half-second wait still runs to its end.
TEST_F(TimingTest, DisablingTheBehaviourKeepsItsRoutines) {
    ticker().startRoutine(ticker().waitGame(0.5f));
    ticker().setEnabled(false);
    stepSeconds(1);
    EXPECT_GT(ticker().doneAt, 0);
}

TEST_F(TimingTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
    ticker().object().setActive(false);
    // The refused start returns an id that tests false, so a caller can tell without reading the
    // log.
    EXPECT_FALSE(ticker().startRoutine(ticker().waitGame(1)));
    EXPECT_TRUE(log.contains("is inactive"));
}

TEST_F(TimingTest, RepeatingCallKeepsItsGrid) {
    stepFrames(7); // schedule off the frame grid
    double scheduledAt = engine.time().time;
    ticker().invokeRepeating("tick", 1.0f, 1.0f);
    stepSeconds(5.5f);
    ASSERT_EQ(ticker().ticks.size(), 5u);
    for (std::size_t i = 0; i < ticker().ticks.size(); ++i) {
        // Targets are counted from the moment of scheduling, not from the previous call, so the
        // lateness of one call must not be carried into the next. The fifth call is due 5 s after
        // scheduling, and the sixth lies beyond the 5.5 s that were stepped.
        double target = scheduledAt + 1.0 + static_cast<double>(i);
        EXPECT_GE(ticker().ticks[i], target - 1e-9);
        EXPECT_LT(ticker().ticks[i], target + 1.0 / 60 + 1e-9); // first frame at or past the grid point
    }
}

TEST_F(TimingTest, CallsStandStillAtTimeScaleZeroAndCancel) {
    ticker().invoke("once", 0.5f);
    ticker().invokeRepeating("tick", 0.1f, 0.1f);
    engine.setTimeScale(0);
    stepSeconds(2);
    EXPECT_EQ(ticker().onceCount, 0);
    // The call is still pending after two frozen seconds: standing still neither fires nor drops
    // it.
    EXPECT_TRUE(ticker().isInvoking("tick"));
    engine.setTimeScale(1);
    // 0.6 game seconds are just past the 0.5 of the single call, which shows that the frozen time
    // did not count towards its delay.
    stepSeconds(0.6f);
    EXPECT_EQ(ticker().onceCount, 1);
    ticker().cancelInvoke("tick");
    std::size_t ticks = ticker().ticks.size();
    stepSeconds(1);
    EXPECT_EQ(ticker().ticks.size(), ticks);
    EXPECT_FALSE(ticker().isInvoking("tick"));
}

// The per-frame caps hold the frame and say so, once.
TEST_F(TimingTest, CapsOfCallsAndRoutinesWriteOneWarning) {
    ticker().invokeRepeating("tick", 0.001f, 0.001f);
    engine.step(0.1f); // a hundred repeats due
    EXPECT_EQ(ticker().ticks.size(), 16u);
    engine.step(0.1f);
    EXPECT_EQ(ticker().ticks.size(), 32u) << "the backlog catches up by the cap a frame";
    // The remaining backlog has to go before the second half, or later frames would go on making
    // repeats of this call.
    ticker().cancelInvoke("tick");

    engine.routines().setStepLimit(1000);
    // A start that runs into the step limit still returns a valid id; the routine is put off to a
    // later frame, not ended.
    ASSERT_TRUE(ticker().startRoutine(ticker().busy(), "busy"));
    const long firstFrame = ticker().busySteps;
    EXPECT_GT(firstFrame, 0);
    stepFrames(2);
    EXPECT_GT(ticker().busySteps, firstFrame) << "it goes on in the next frames";
    // One warning for the call, which hit its cap in two frames, and one for the routine, which
    // hit its own at the start and in two more frames.
    EXPECT_EQ(log.count(LogLevel::Warning), 2) << log.dump();
    EXPECT_TRUE(log.contains("named call 'tick' of Ticker on 'T' is due more than 16 times in one frame"))
        << log.dump();
    EXPECT_TRUE(log.contains("routine 'busy' took 1000 steps in one frame without waiting"));
}

// A system whose share of a load never finishes.
class StuckLoad : public EngineSystem {
  public:
    float sceneLoadProgress() override { return 0.5f; }
};

TEST_F(TimingTest, ABlockingLoadWaitsForTheSystemsUpToItsLimit) {
    engine.system<StuckLoad>();
    // Keeps the test short: the system stays at 0.5, so both loads below wait until this many
    // seconds have passed.
    engine.setLoadWaitLimit(0.05);
    engine.setBuildList({{"One", [](Scene& s) { s.createObject("Loaded"); }}});
    engine.loadSceneNow(0);
    // Giving up the wait does not give up the load: the scene becomes active, and the overrun is
    // reported as an error.
    EXPECT_EQ(engine.activeScene().name(), "One");
    // With this set, the background load is done after a single step, and it adds the second of
    // the two errors counted below.
    engine.setDeterministicLoads(true);
    engine.loadSceneInBackground(0);
    engine.step(1.0f / 60);
    EXPECT_TRUE(engine.backgroundLoad().done);
    EXPECT_EQ(log.errors().size(), 2u) << log.dump();
    EXPECT_TRUE(log.contains("scene 0 still loading after 0 s (progress 0.5"));
}

// Systems that each have some of the per-frame hooks, logging the hooks they get in the frame's order.
struct HookLog {
    std::string calls;
};
class StartAndRender : public EngineSystem {
  public:
    // Has to be set before the next engine step, since the hooks follow it without a null check.
    HookLog* log = nullptr;
    void frameStart() override { log->calls += "S"; }
    void render() override { log->calls += "R"; }
};
class StepsAndLate : public EngineSystem {
  public:
    HookLog* log = nullptr;
    void fixedStep(float) override { log->calls += "f"; }
    void afterLateUpdate(float) override { log->calls += "l"; }
};
class BeforeAndAfter : public EngineSystem {
  public:
    HookLog* log = nullptr;
    void beforeUpdate(float) override { log->calls += "b"; }
    void afterUpdate(float) override { log->calls += "a"; }
};

// The engine passes over the hooks a system leaves empty: every system still gets each hook of its own
// on every frame, in the frame's order, also one that joins after the others' empty hooks were learnt.
TEST_F(TimingTest, EachSystemGetsItsOwnHooksEveryFrame) {
    // Hides the fixture's member of the same name. The systems share this one log, so their
    // letters fall into a single sequence.
    HookLog log;
    engine.system<StartAndRender>().log = &log;
    engine.system<StepsAndLate>().log = &log;
    // A 32nd of a second: one or two physics steps (0.02 s) a frame, 1, 2, 1, 2, 1 of them.
    const float frame = 1.0f / 32;
    for (int i = 0; i < 3; ++i)
        engine.step(frame);
    // Joins after three frames, so its two letters show up from the fourth frame on, between the
    // physics steps and the late update.
    engine.system<BeforeAndAfter>().log = &log;
    for (int i = 0; i < 2; ++i)
        engine.step(frame);
    // Elapsed time after each frame is 0.03125, 0.0625, 0.09375, 0.125 and 0.15625 s, which holds
    // 1, 3, 4, 6 and 7 whole steps of 0.02 s. The differences give the number of f letters per
    // frame.
    EXPECT_EQ(log.calls, "SflR"
                         "SfflR"
                         "SflR"
                         "SffbalR"
                         "SfbalR");
}

TEST_F(TimingTest, SendMessageReachesEveryBehaviourWithTheMethod) {
    Object& o = create("M");
    auto& a = o.addComponent<Ticker>();
    auto& b = o.addComponent<Ticker>();
    EXPECT_TRUE(o.sendMessage("once"));
    // The result tells whether some behaviour had the method; an unknown name returns false.
    EXPECT_FALSE(o.sendMessage("nothing"));
    EXPECT_EQ(a.onceCount + b.onceCount, 2);
}

TEST_F(TimingTest, UnscaledDeltaIsCappedAndClocksCount) {
    engine.setTimeScale(0.5f);
    // The half-second frame is cut to 0.1 s before the scale of 0.5 makes it 0.05 s of game time.
    // The real-time clock still gets the full 0.5 s.
    engine.step(0.5f);
    const Time& t = engine.time();
    EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
    EXPECT_DOUBLE_EQ(t.realtimeSinceStartup, 0.5);
    EXPECT_EQ(t.frameCount, 1u);
    // A negative scale is refused, and the earlier value stays in force.
    engine.setTimeScale(-1);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.5f);
}

TEST(RandomTest, SameSeedSameSequenceAndRanges) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.next(), b.next());
        float v = a.value();
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
        int r = a.range(100, 200);
        EXPECT_GE(r, 100);
        EXPECT_LT(r, 200);
        // Both generators have to make the same draws in the same order, or the next() values
        // would no longer match in the following round.
        b.value();
        b.range(100, 200);
    }
    // An empty range returns its lower bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(a.range(5, 5), 5);
}

TEST(InputTest, DownIsOneFrameAndTapsRelease) {
    Input in;
    // A tap counts as down and held for the current frame and lets go at endFrame(), whereas
    // press() below keeps the key held and loses just the down state.
    in.tap("escape");
    EXPECT_TRUE(in.keyDown("escape"));
    EXPECT_TRUE(in.keyHeld("escape"));
    in.endFrame();
    EXPECT_FALSE(in.keyDown("escape"));
    EXPECT_FALSE(in.keyHeld("escape"));
    in.press("w");
    in.endFrame();
    EXPECT_TRUE(in.keyHeld("w"));
    EXPECT_FALSE(in.keyDown("w"));
}

TEST(AppServicesTest, OnlyHttpLinksOpen) {
    test::LogCapture log;
    AppServices app;
    struct Case {
        const char* url;
        bool ok;
    };
    for (Case c :
         {Case{"https://example.org/privacy", true}, Case{"HTTP://example.org", true},
          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
          Case{"https://x.org/a b", false}, Case{"https://", false}, Case{"market://details?id=x", false}})
        EXPECT_EQ(app.openLink(c.url), c.ok) << c.url;
    // Just the two accepted links are recorded; refused ones leave a log line instead.
    EXPECT_EQ(app.openedLinks().size(), 2u);
    EXPECT_TRUE(log.contains("refused to open link 'file:///etc/passwd'"));
}

} // namespace
} // namespace gw
