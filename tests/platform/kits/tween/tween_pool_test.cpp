#include "platform/kits/tween/TweenPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace gw {
namespace {

constexpr HandleId kOwnerA{1, 1};
constexpr HandleId kOwnerB{2, 1};

// A pool plus one value per target, the way a transform's scale is a value the tween writes.
struct PoolFixture : ::testing::Test {
    TweenPool pool;
    Vec3 values[4];
    std::vector<std::string> done;

    Tween scaleTween(int target, HandleId owner, Vec3 to, float duration) {
        return pool.start(owner, values[target], to, duration, [this, target](Vec3 v) {
            values[target] = v;
            return true;
        });
    }
    std::function<void()> mark(std::string name) {
        return [this, name] { done.push_back(name); };
    }
};

TEST_F(PoolFixture, ScaleTweenMovesThroughItsEaseAndEndsExactlyOnTarget) {
    values[0] = Vec3::one();
    scaleTween(0, kOwnerA, Vec3(0.5f, 0.5f, 0.5f), 1).setEase(Ease::Linear).setOnComplete(mark("end"));
    pool.advance(0.25f, 0);
    EXPECT_NEAR(values[0].x, 0.875f, 1e-6f);
    EXPECT_NEAR(values[0].z, 0.875f, 1e-6f);
    pool.advance(0.5f, 0);
    EXPECT_TRUE(done.empty());
    pool.advance(0.5f, 0); // overshoots the end
    EXPECT_EQ(values[0], Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(done, std::vector<std::string>{"end"});
    EXPECT_EQ(pool.activeCount(), 0);
    pool.advance(1, 0);
    EXPECT_EQ(done.size(), 1u);
}

TEST_F(PoolFixture, DefaultEaseIsUsedWhenNoneIsNamed) {
    scaleTween(0, kOwnerA, Vec3::one(), 1);
    pool.advance(0.5f, 0);
    EXPECT_NEAR(values[0].x, evaluateEase(kDefaultEase, 0.5f), 1e-6f);
}

TEST_F(PoolFixture, GameClockStandsStillWhileUnscaledClockRuns) {
    scaleTween(0, kOwnerA, Vec3::one(), 0.25f);
    scaleTween(1, kOwnerA, Vec3::one(), 0.25f).setUnscaledTime();
    for (int i = 0; i < 30; ++i)
        pool.advance(0, 1.0f / 60); // time scale 0
    EXPECT_EQ(values[0], Vec3::zero());
    EXPECT_EQ(values[1], Vec3::one());
    EXPECT_EQ(pool.activeCount(), 1);
}

TEST_F(PoolFixture, DelayHoldsTheValueUntilItEnds) {
    scaleTween(0, kOwnerA, Vec3::one(), 1).setEase(Ease::Linear).setDelay(0.5f);
    pool.advance(0.4f, 0);
    EXPECT_EQ(values[0], Vec3::zero());
    pool.advance(0.35f, 0);
    EXPECT_NEAR(values[0].x, 0.25f, 1e-6f);
}

TEST_F(PoolFixture, PingPongGoesThereAndBackForEverWithoutCompleting) {
    values[0] = Vec3::one();
    scaleTween(0, kOwnerA, Vec3(0.95f, 0.95f, 0.95f), 0.75f).setPingPong().setOnComplete(mark("end"));
    struct Sample {
        float at, expected;
    };
    // Eased out-quad on each leg: 0.5 of a leg is 0.75 of the way.
    const Sample samples[] = {{0.375f, 1 - 0.05f * 0.75f}, {0.75f, 0.95f},
                              {1.125f, 1 - 0.05f * 0.75f}, {1.5f, 1},
                              {1.875f, 1 - 0.05f * 0.75f}, {75.0f + 0.75f, 0.95f}};
    float now = 0;
    for (const Sample& s : samples) {
        pool.advance(s.at - now, 0);
        now = s.at;
        EXPECT_NEAR(values[0].y, s.expected, 1e-4f) << "at " << s.at;
    }
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(pool.activeCount(), 1);
}

TEST_F(PoolFixture, CompletionCallbackChainsTheNextTweenWithoutLosingTime) {
    // The step overshoots the first tween by 0.1 s; the chained one is credited that time, so the
    // chain ends after 0.4 s of tweening, at the third step, not the fourth.
    scaleTween(0, kOwnerA, Vec3::one(), 0.2f).setOnComplete([this] {
        done.push_back("first");
        scaleTween(1, kOwnerA, Vec3::one(), 0.2f).setEase(Ease::OutBounce).setOnComplete(mark("second"));
    });
    pool.advance(0.3f, 0);
    EXPECT_EQ(done, std::vector<std::string>{"first"});
    EXPECT_EQ(values[1], Vec3::zero()) << "a tween started in a step is stepped from the next one";
    pool.advance(0.15f, 0);
    EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(values[1], Vec3::one());
}

TEST_F(PoolFixture, CreditDoesNotCrossClocks) {
    scaleTween(0, kOwnerA, Vec3::one(), 0.1f).setOnComplete([this] {
        scaleTween(1, kOwnerA, Vec3::one(), 0.2f).setUnscaledTime().setEase(Ease::Linear);
    });
    pool.advance(0.3f, 0);  // 0.2 s of game time left over
    pool.advance(0, 0.05f); // the unscaled tween starts from zero
    EXPECT_NEAR(values[1].x, 0.25f, 1e-6f);
}

TEST_F(PoolFixture, CancelAllOfAnObjectLeavesOthersAndSkipsCallbacks) {
    scaleTween(0, kOwnerA, Vec3::one(), 1).setOnComplete(mark("a0"));
    scaleTween(1, kOwnerA, Vec3::one(), 1).setOnComplete(mark("a1")).setPingPong();
    scaleTween(2, kOwnerB, Vec3::one(), 1).setOnComplete(mark("b"));
    EXPECT_EQ(pool.cancelAll(kOwnerA), 2);
    EXPECT_EQ(pool.cancelAll(HandleId{}), 0);
    pool.advance(2, 2);
    EXPECT_EQ(done, std::vector<std::string>{"b"});
    EXPECT_EQ(values[0], Vec3::zero());
}

TEST_F(PoolFixture, CancelAndRestartFromACallbackWhileIterating) {
    // The first tween's callback cancels B's tween (later in the same step) and starts a new one, which
    // takes the freed later slot: it must still wait for the next step, like any tween started in one.
    scaleTween(0, kOwnerA, Vec3::one(), 0.1f).setOnComplete([this] {
        pool.cancelAll(kOwnerB);
        scaleTween(2, kOwnerB, Vec3::one(), 1).setEase(Ease::Linear);
    });
    scaleTween(1, kOwnerB, Vec3::one(), 0.1f).setOnComplete(mark("b"));
    pool.advance(0.2f, 0);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(values[1], Vec3::zero());
    EXPECT_EQ(values[2], Vec3::zero());
    pool.advance(0.5f, 0);
    EXPECT_NEAR(values[2].x, 0.6f, 1e-6f); // 0.1 s credit + 0.5 s
    EXPECT_EQ(pool.activeCount(), 1);
}

TEST_F(PoolFixture, CancelByIdAndStaleIdsAfterSlotReuse) {
    const TweenId first = scaleTween(0, kOwnerA, Vec3::one(), 0.1f).id();
    pool.advance(0.2f, 0); // completes; its slot is free
    const TweenId second = scaleTween(1, kOwnerA, Vec3::one(), 1).id();
    EXPECT_EQ(first.slot, second.slot);
    EXPECT_FALSE(pool.cancel(first));
    EXPECT_TRUE(pool.isActive(second));
    EXPECT_TRUE(pool.cancel(second));
    EXPECT_FALSE(pool.isActive(second));
    Tween(pool, second).setPingPong(); // setters on an ended tween do nothing
    EXPECT_EQ(pool.activeCount(), 0);
}

TEST_F(PoolFixture, VanishedTargetEndsTheTweenWithoutCompletion) {
    bool alive = true;
    int writes = 0;
    pool.start(kOwnerA, {}, Vec3::one(), 1, [&](Vec3) { return ++writes, alive; }).setOnComplete(mark("end"));
    pool.advance(0.1f, 0);
    alive = false;
    pool.advance(0.1f, 0);
    pool.advance(5, 0);
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(pool.activeCount(), 0);
}

TEST_F(PoolFixture, BadInputIsReportedAndTheTweenStillEnds) {
    std::vector<std::string> errors;
    auto previous = Log::setSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    scaleTween(0, kOwnerA, Vec3::one(), -1).setDelay(-2).setOnComplete([] {
        throw std::runtime_error("missing reference");
    });
    scaleTween(1, kOwnerA, Vec3::one(), 0).setOnComplete(mark("zero"));
    pool.advance(0.01f, 0);
    Log::setSink(previous);
    EXPECT_EQ(values[0], Vec3::one());
    EXPECT_EQ(done, std::vector<std::string>{"zero"});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[2], "Tween: completion callback failed: missing reference");
}

} // namespace
} // namespace gw
