/*
 * Checks the free functions and methods of Vec3 on small inputs whose answers can be worked out by
 * hand. Much of the weight is on edge cases: zero vectors, normals that are not unit length, blend
 * factors outside 0 to 1 and steps longer than the distance left. The stepping functions are also
 * run in loops, feeding each result into the next call, to show that they settle on the target.
 */
#include "MathExpect.h"

using namespace gw;
using gw::test::near;

TEST(Vector, NormalizedGivesUnitOrZeroBelowThreshold) {
    EXPECT_TRUE(near(Vec3(3, 0, 4).normalized(), {0.6f, 0, 0.8f}));
    // This length is about 0.0023 and must still normalise, while 5e-6 below counts as zero, so
    // the threshold has to lie between them.
    EXPECT_NEAR(Vec3(1e-3f, -2e-3f, 5e-4f).normalized().length(), 1, 1e-5f);
    EXPECT_EQ(Vec3(5e-6f, 0, 0).normalized(), Vec3::zero());
    EXPECT_EQ(Vec3::zero().normalized(), Vec3::zero());
}

TEST(Vector, AnglesBetweenDirections) {
    struct Case {
        Vec3 from, to;
        float unsignedDeg, signedAboutUp;
    };
    // The signed angle is positive when the turn about +Y goes from forward towards right, so (1,
    // 0, 1) to forward is -45. In the tiny case the cosine rounds to 1 in float, and an arccosine
    // would return 0.
    const Case cases[] = {
        {Vec3::forward(), Vec3::right(), 90, 90}, // yaw right is positive about +Y
        {Vec3::forward(), Vec3::left(), 90, -90},
        {Vec3::forward(), Vec3::forward() * 5, 0, 0},
        {Vec3::forward(), Vec3::back(), 180, 180},
        {Vec3(1, 0, 1), Vec3(0, 0, 2), 45, -45},
        {Vec3(0, 0, 1), Vec3(1e-4f, 0, 1), 0.0057296f, 0.0057296f}, // tiny angles keep precision
        {Vec3::zero(), Vec3::right(), 0, 0},                        // no direction: 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_NEAR(angleBetween(c.from, c.to), c.unsignedDeg, 1e-4f);
        EXPECT_NEAR(signedAngle(c.from, c.to, Vec3::up()), c.signedAboutUp, 1e-4f);
    }
}

TEST(Vector, LerpClampsButLerpUnclampedExtrapolates) {
    const Vec3 a{0, 0, 0}, b{2, 4, -2};
    EXPECT_TRUE(near(lerp(a, b, 0.5f), {1, 2, -1}));
    EXPECT_TRUE(near(lerp(a, b, 3), b));
    EXPECT_TRUE(near(lerp(a, b, -1), a));
    EXPECT_TRUE(near(lerpUnclamped(a, b, 1.5f), {3, 6, -3}));
    EXPECT_TRUE(near(lerpUnclamped(a, b, -0.5f), {-1, -2, 1}));
}

TEST(Vector, MoveTowardsStepsAlongTheLineWithoutOvershoot) {
    const Vec3 target{3, 0, 4};
    EXPECT_TRUE(near(moveTowards(Vec3::zero(), target, 1), {0.6f, 0, 0.8f}));
    // The distance is exactly 5, so a step of 5 or more must return the target itself.
    EXPECT_EQ(moveTowards(Vec3::zero(), target, 5), target);
    EXPECT_EQ(moveTowards(Vec3::zero(), target, 50), target);
    EXPECT_EQ(moveTowards(target, target, 1), target);
    Vec3 p = Vec3::zero();
    // Five steps cover the distance; the last two must not move p off the target.
    for (int i = 0; i < 7; ++i)
        p = moveTowards(p, target, 1);
    EXPECT_EQ(p, target);
}

TEST(Vector, ProjectOnPlaneAndReflect) {
    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, Vec3::up()), {1, 0, 3}));
    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, Vec3::up() * 10), {1, 0, 3})); // normal length ignored
    EXPECT_TRUE(near(projectOnPlane({1, 2, 3}, Vec3::zero()), {1, 2, 3}));
    EXPECT_TRUE(near(reflect({1, -1, 0}, Vec3::up()), {1, 1, 0}));
    // Using the normal unnormalised would give (1, 17, 0).
    EXPECT_TRUE(near(reflect({1, -1, 0}, Vec3::up() * 3), {1, 1, 0}));
    EXPECT_TRUE(near(reflect({0, 0, 2}, Vec3::back()), {0, 0, -2}));
}

TEST(Vector, SmoothDampReachesTargetWithoutOvershoot) {
    const Vec3 start{0, 0, 0}, target{4, -2, 8};
    Vec3 p = start, velocity;
    float previousDistance = distance(p, target);
    // This simulates 10 seconds, forty times the smoothing time. The velocity is carried from call
    // to call, so it must not be reset inside the loop.
    for (int i = 0; i < 600; ++i) {
        p = smoothDamp(p, target, velocity, 0.25f, 1.0f / 60);
        const float d = distance(p, target);
        ASSERT_LE(d, previousDistance + 1e-6f);
        // Progress along the line from start to target may not exceed its full length; the squared
        // length is 84.
        ASSERT_LE(dot(p - start, target - start), (target - start).sqrLength() + 1e-3f);
        previousDistance = d;
    }
    EXPECT_TRUE(near(p, target, 1e-3f));

    velocity = {1, 1, 1};
    // With no smoothing time the target is reached at once and the leftover velocity is cleared.
    EXPECT_EQ(smoothDamp(start, target, velocity, 0, 0.02f), target);
    EXPECT_EQ(velocity, Vec3::zero());

    velocity = Vec3::zero(); // maxSpeed bounds each step's length
    p = start;
    for (int i = 0; i < 10; ++i) {
        const Vec3 next = smoothDamp(p, {100, 0, 100}, velocity, 0.5f, 0.1f, 3);
        // At most 3 * 0.1 = 0.3 units a step, though the target is about 141 away.
        EXPECT_LE(distance(next, p), 3 * 0.1f + 1e-5f);
        p = next;
    }
}
