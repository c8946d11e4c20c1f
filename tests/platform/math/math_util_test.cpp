/*
 * Checks the scalar helpers in gw::math: interpolation, stepping towards a target, angle wrapping
 * and damped motion. Tables of cases cover the boundaries, with SCOPED_TRACE naming the failing
 * row. The damping tests instead call smoothDamp repeatedly, feeding each result and the velocity
 * it updates into the next call.
 */
#include "MathExpect.h"

#include <vector>

using namespace gw;
using namespace gw::math;

TEST(MathUtil, LerpClampsButLerpUnclampedExtrapolates) {
    EXPECT_FLOAT_EQ(lerp(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(lerp(2, 4, 1.5f), 4);
    EXPECT_FLOAT_EQ(lerp(2, 4, -1), 2);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, 1.5f), 5);
    EXPECT_FLOAT_EQ(lerpUnclamped(2, 4, -1), 0);
    EXPECT_FLOAT_EQ(inverseLerp(2, 4, 3), 0.5f);
    EXPECT_FLOAT_EQ(inverseLerp(2, 2, 3), 0); // empty range
}

TEST(MathUtil, MoveTowardsStepsWithoutOvershoot) {
    struct Case {
        float current, target, maxDelta, expected;
    };
    // Stepping 3 from 9 would reach 12, so the result stops at the target, 10. The sign of the
    // step comes from the target, not from maxDelta.
    const Case cases[] = {
        {0, 10, 3, 3}, {0, -10, 3, -3}, {9, 10, 3, 10}, {10, 10, 3, 10}, {0, 10, 100, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
        EXPECT_FLOAT_EQ(moveTowards(c.current, c.target, c.maxDelta), c.expected);
    }
}

TEST(MathUtil, AngleHelpersAtTheWrapPoints) {
    struct Delta {
        float current, target, expected;
    };
    // Results lie above -180 and up to 180, so a half turn comes out as +180 whichever way it is
    // asked for. 0 to 190 is shorter backwards, giving -170.
    const Delta deltas[] = {
        {0, 180, 180}, {0, -180, 180}, {180, 0, 180},  {0, 190, -170}, {10, 350, -20},
        {350, 10, 20}, {0, 540, 180},  {-720, 30, 30}, {0, 360, 0},    {0, 179.5f, 179.5f},
    };
    for (const Delta& d : deltas) {
        SCOPED_TRACE(testing::Message() << "deltaAngle " << d.current << " -> " << d.target);
        EXPECT_NEAR(deltaAngle(d.current, d.target), d.expected, 1e-4f);
    }

    struct Repeat {
        float in, expected;
    };
    // The tiny negative input matters because -1e-6f + 360 rounds to 360 in float, which lies
    // outside the half-open range.
    const Repeat repeats[] = {{0, 0}, {360, 0}, {-360, 0}, {-90, 270}, {725, 5}, {-1e-6f, 0}, {-0.0f, 0}};
    for (const Repeat& r : repeats) {
        SCOPED_TRACE(testing::Message() << "repeatAngle " << r.in);
        const float out = repeatAngle(r.in);
        EXPECT_NEAR(out, r.expected, 1e-4f);
        EXPECT_GE(out, 0.0f);
        EXPECT_LT(out, 360.0f);
        // Negative zero compares equal to zero, so the range checks above cannot catch it.
        EXPECT_FALSE(std::signbit(out));
    }

    struct Clamp {
        float in, min, max, expected;
    };
    // The angle is wrapped before it is clamped: 350 becomes -10 and is already in range, while
    // 190 becomes -170 and is raised to -90.
    const Clamp clamps[] = {
        {350, -30, 30, -10},   {190, -90, 90, -90},    {170, -90, 90, 90}, {-190, -90, 90, 90},
        {180, -180, 180, 180}, {-180, -180, 180, 180}, {45, -30, 30, 30},  {720 + 20, -30, 30, 20},
    };
    for (const Clamp& c : clamps) {
        SCOPED_TRACE(testing::Message() << "clampAngle " << c.in << " to [" << c.min << ", " << c.max << "]");
        EXPECT_NEAR(clampAngle(c.in, c.min, c.max), c.expected, 1e-4f);
    }
}

TEST(MathUtil, LerpAndMoveAngleTakeTheShortWay) {
    // From 350 to 10 is +20 through the wrap, so halfway is 360, the same angle as 0.
    EXPECT_TRUE(test::sameAngle(lerpAngle(350, 10, 0.5f), 0));
    EXPECT_TRUE(test::sameAngle(lerpAngle(10, 350, 0.25f), 5));
    EXPECT_TRUE(test::sameAngle(lerpAngle(350, 10, 2), 10)); // clamped
    EXPECT_TRUE(test::sameAngle(moveTowardsAngle(350, 10, 5), 355));
    // Compared as a plain number, so an equivalent angle such as 370 would fail.
    EXPECT_FLOAT_EQ(moveTowardsAngle(350, 10, 30), 10); // within reach: the target itself
    EXPECT_TRUE(test::sameAngle(moveTowardsAngle(10, 350, 5), 5));
}

TEST(MathUtil, SmoothDampConvergesWithoutOvershoot) {
    // The steps range from far below the 0.3 s smoothing time to well above it, where a careless
    // integration would overshoot.
    for (float dt : {1.0f / 60, 1.0f / 10, 0.5f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        float x = 0, velocity = 0, previous = 0;
        for (int i = 0; i < 2000; ++i) {
            x = smoothDamp(x, 10, velocity, 0.3f, dt);
            ASSERT_LE(x, 10.0f);
            ASSERT_GE(x, previous); // monotone approach from one side
            previous = x;
        }
        EXPECT_NEAR(x, 10, 1e-3f);
    }
}

TEST(MathUtil, SmoothDampWithVelocityTowardsTargetStopsAtIt) {
    // A large incoming velocity would carry the spring past the target.
    float velocity = 100;
    // At 100 units a second, 0.1 s would cover 10 units with only 0.1 left to go. The velocity
    // must be cleared too, or the next call would start by moving past the target.
    const float x = smoothDamp(9.9f, 10, velocity, 1, 0.1f);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(velocity, 0);
}

TEST(MathUtil, SmoothDampEdgeParameters) {
    float velocity = 5;
    // A zero or tiny smoothing time means arriving in a single step, with the incoming velocity
    // dropped.
    EXPECT_FLOAT_EQ(smoothDamp(0, 10, velocity, 0, 0.02f), 10);
    EXPECT_FLOAT_EQ(velocity, 0);

    velocity = 5;
    EXPECT_FLOAT_EQ(smoothDamp(0, 10, velocity, 1e-5f, 0.02f), 10);
    EXPECT_FLOAT_EQ(velocity, 0);

    velocity = 5; // a frozen frame moves nothing and keeps the velocity
    EXPECT_FLOAT_EQ(smoothDamp(3, 10, velocity, 0.5f, 0), 3);
    EXPECT_FLOAT_EQ(velocity, 5);

    velocity = 0; // maxSpeed bounds the step
    const float dt = 0.1f;
    float x = 0;
    for (int i = 0; i < 20; ++i) {
        const float next = smoothDamp(x, 1000, velocity, 0.5f, dt, 2);
        // A speed limit of 2 over 0.1 s allows 0.2 a step; the extra 1e-5 absorbs rounding.
        EXPECT_LE(next - x, 2 * dt + 1e-5f);
        x = next;
    }
    // Without this, a function that never moved would pass the speed check.
    EXPECT_GT(x, 0);
}

TEST(MathUtil, SmoothDampAngleCrossesTheWrap) {
    float velocity = 0, a = 350;
    for (int i = 0; i < 600; ++i)
        a = smoothDampAngle(a, 10, velocity, 0.2f, 1.0f / 60);
    EXPECT_TRUE(test::sameAngle(a, 10, 1e-2f));
    // The result is not wrapped back below 360: it settles near 370.
    EXPECT_GT(a, 350); // went up through 360, not down through 180
}

TEST(MathUtil, SmoothStepAndPingPong) {
    EXPECT_FLOAT_EQ(smoothStep(2, 4, 0), 2);
    EXPECT_FLOAT_EQ(smoothStep(2, 4, 0.5f), 3);
    EXPECT_FLOAT_EQ(smoothStep(2, 4, 1), 4);
    EXPECT_FLOAT_EQ(smoothStep(2, 4, 2), 4);
    EXPECT_LT(smoothStep(0, 1, 0.25f), 0.25f); // eases in

    struct Case {
        float t, length, expected;
    };
    // The wave repeats every 2 * length, so with length 2, t = 3 is on the way back at 4 - 3 = 1.
    // A negative t continues the same wave, and a zero length gives 0.
    const Case cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 2},  {3, 2, 1},
                          {4, 2, 0}, {5, 2, 1}, {-1, 2, 1}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pingPong " << c.t << " " << c.length);
        EXPECT_NEAR(pingPong(c.t, c.length), c.expected, 1e-5f);
    }
}
