/*
 * Pins down the conventions of the quaternion type: a left-handed frame, Euler angles in degrees,
 * and products whose right-hand factor applies first. The early tests fix what Quat::euler means
 * on single axes and in combination, and later ones use it as the reference for angleAxis,
 * lookRotation, slerp, lerp and rotateTowards. A change to euler can therefore make many tests
 * here fail together. Since q and -q are the same rotation, computed rotations are mostly compared
 * with sameRotation or by rotating a vector, and exact equality is kept for fallbacks and final
 * targets.
 */
#include "MathExpect.h"

using namespace gw;
using gw::test::near;
using gw::test::sameAngle;
using gw::test::sameRotation;

TEST(Quaternion, EulerSingleAxesFollowTheLeftHandedFrame) {
    struct Case {
        Vec3 euler, in, out;
    };
    // Sine and cosine of 30 degrees: pitching +Z by 30 gives (0, -0.5, 0.866).
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2;
    const Case cases[] = {
        {{0, 90, 0}, Vec3::forward(), Vec3::right()}, // yaw right
        {{0, 90, 0}, Vec3::right(), Vec3::back()},     {{0, -90, 0}, Vec3::forward(), Vec3::left()},
        {{30, 0, 0}, Vec3::forward(), {0, -s30, c30}}, // positive pitch looks down
        {{90, 0, 0}, Vec3::forward(), Vec3::down()},   {{90, 0, 0}, Vec3::up(), Vec3::forward()},
        {{0, 0, 90}, Vec3::right(), Vec3::up()},       {{0, 180, 0}, Vec3::forward(), Vec3::back()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler << " on " << c.in);
        EXPECT_TRUE(near(Quat::euler(c.euler) * c.in, c.out));
    }
}

TEST(Quaternion, EulerAppliesRollThenPitchThenYaw) {
    // Each case gives a different answer under any other order.
    EXPECT_TRUE(near(Quat::euler(0, 90, 90) * Vec3::right(), Vec3::up()));
    // Pitch takes up to forward, then yaw takes forward to right. With yaw first, up would not
    // move and pitch would leave it at forward.
    EXPECT_TRUE(near(Quat::euler(90, 90, 0) * Vec3::up(), Vec3::right()));
    // Roll takes right to up, then pitch takes up to forward. With pitch first, right would stay
    // put and roll would end at up.
    EXPECT_TRUE(near(Quat::euler(90, 0, 90) * Vec3::right(), Vec3::forward()));
    const Quat q = Quat::euler(20, 30, 40);
    EXPECT_TRUE(sameRotation(q, Quat::euler(0, 30, 0) * Quat::euler(20, 0, 0) * Quat::euler(0, 0, 40)));
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    // The pitches stay strictly between -90 and 90, so the angles can be compared one by one.
    // Outside that range another triple may come back: (100, 0, 0) is the same rotation as (80,
    // 180, 180).
    const Vec3 cases[] = {
        {0, 0, 0},      {30, 0, 0},     {0, 45, 0},       {0, 0, 60},     {10, 20, 30},
        {-30, 200, 10}, {80, 300, 170}, {-85, -45, -120}, {45, 720, -30}, {89, 10, 20},
    };
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        const Vec3 out = Quat::euler(e).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
            // The input may lie outside the output range, so whole turns are ignored: -30 has to
            // come back as 330, and a yaw of 720 as 0.
            EXPECT_TRUE(sameAngle(out[i], e[i], 5e-3f)) << "component " << i;
        }
    }
}

TEST(Quaternion, EulerAnglesAtGimbalLockStillRebuildTheRotation) {
    // At a pitch of 90 or -90, yaw and roll turn about the same vertical axis, so the input angles
    // cannot be recovered. (90, 30, 40) equals (90, -10, 0), and (-90, 70, -20) equals (-90, 50,
    // 0). The test therefore compares the rebuilt rotation.
    for (const Vec3 e : {Vec3(90, 30, 0), Vec3(90, 30, 40), Vec3(-90, 70, -20), Vec3(270, 0, 15)}) {
        SCOPED_TRACE(testing::Message() << "euler " << e);
        const Quat q = Quat::euler(e);
        const Vec3 out = q.eulerAngles();
        EXPECT_TRUE(sameRotation(Quat::euler(out), q));
        EXPECT_FLOAT_EQ(out.z, 0); // the shared turn goes into yaw
    }
}

TEST(Quaternion, AngleAxisUsesTheLeftHandedRule) {
    EXPECT_TRUE(near(Quat::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right()));
    // The axis need not be unit length.
    EXPECT_TRUE(near(Quat::angleAxis(90, Vec3::up() * 3) * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(near(Quat::angleAxis(90, Vec3::right()) * Vec3::forward(), Vec3::down()));
    EXPECT_TRUE(sameRotation(Quat::angleAxis(37, Vec3::up()), Quat::euler(0, 37, 0)));
    EXPECT_TRUE(sameRotation(Quat::angleAxis(37, Vec3::right()), Quat::euler(37, 0, 0)));
    // A zero axis names no direction to turn about, so the angle is ignored.
    EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());
}

TEST(Quaternion, LookRotationFacesTheDirectionWithUpKept) {
    // None of these is vertical, because the level check below needs a heading. Several are not
    // unit length, which must not matter.
    const Vec3 dirs[] = {Vec3::forward(), Vec3::right(), Vec3::left(), Vec3::back(),
                         {1, 0, 1},       {3, -2, 0.5f}, {-1, 4, -2},  {0, 0.5f, -7}};
    for (const Vec3& d : dirs) {
        SCOPED_TRACE(testing::Message() << "forward " << d);
        const Quat q = Quat::lookRotation(d);
        EXPECT_NEAR(dot(q, q), 1, 1e-5f);
        EXPECT_TRUE(near(q * Vec3::forward(), d.normalized()));
        const Vec3 up = q * Vec3::up();
        EXPECT_NEAR(dot(q * Vec3::right(), Vec3::up()), 0, 1e-5f); // no roll: right stays level
        // Right is also level when the view is upside down, so this rules out a roll of half a
        // turn.
        EXPECT_GT(up.y, 0);
    }
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::right()), Quat::euler(0, 90, 0)));
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::back()), Quat::euler(0, 180, 0)));
    EXPECT_TRUE(sameRotation(Quat::lookRotation({0, -1, 1}), Quat::euler(45, 0, 0)));
}

TEST(Quaternion, LookRotationEdgeCases) {
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    // Straight down or up (parallel to `up`): the continuation of pitching from +Z.
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::down()), Quat::euler(90, 0, 0)));
    // Positive pitch looks down, so looking up is -90.
    EXPECT_TRUE(sameRotation(Quat::lookRotation(Vec3::up() * 2), Quat::euler(-90, 0, 0)));
    // A custom up rolls the rotation.
    const Quat rolled = Quat::lookRotation(Vec3::forward(), Vec3::right());
    // The given up is already at right angles to forward, so it is met exactly, as by a roll of
    // -90.
    EXPECT_TRUE(near(rolled * Vec3::up(), Vec3::right()));
    EXPECT_TRUE(near(rolled * Vec3::forward(), Vec3::forward()));
}

TEST(Quaternion, FromToRotationMapsOneDirectionOntoTheOther) {
    struct Case {
        Vec3 from, to;
    };
    // The opposite pairs have no single shortest axis: their cross product is zero and any
    // perpendicular axis gives a valid half turn. That is why the checks look at the mapped
    // direction and the angle, not at one expected quaternion.
    const Case cases[] = {
        {Vec3::forward(), Vec3::right()}, {Vec3::up(), {1, 1, 0}},       {{2, 0, 0}, {0, 0, -3}},
        {Vec3::forward(), Vec3::back()},  {Vec3::right(), Vec3::left()}, {Vec3::up(), Vec3::down()},
        {{1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const Quat q = Quat::fromToRotation(c.from, c.to);
        EXPECT_TRUE(near(q * c.from.normalized(), c.to.normalized()));
        // Mapping the direction alone would let an extra twist about the target pass. Requiring
        // the smallest angle, such as 45 degrees from up to (1, 1, 0), excludes it.
        EXPECT_NEAR(angleBetween(Quat::identity(), q), angleBetween(c.from, c.to), 1e-3f);
    }
    EXPECT_EQ(Quat::fromToRotation(Vec3::zero(), Vec3::up()), Quat::identity());
}

TEST(Quaternion, InverseUndoesTheRotation) {
    const Quat q = Quat::euler(25, -70, 130);
    const Vec3 v{1, -2, 3};
    EXPECT_TRUE(near(q.inverse() * (q * v), v));
    EXPECT_TRUE(sameRotation(q * q.inverse(), Quat::identity()));
    EXPECT_TRUE(sameRotation(q.inverse() * q, Quat::identity()));
    // Composition order: the right-hand rotation applies first.
    const Quat a = Quat::euler(0, 90, 0), b = Quat::euler(90, 0, 0);
    // Here b takes v to (1, -3, -2) and a takes that to (-2, -3, -1). The other order would give
    // (3, 1, -2).
    EXPECT_TRUE(near((a * b) * v, a * (b * v)));
}

TEST(Quaternion, AngleBetweenRotations) {
    struct Case {
        Quat a, b;
        float degrees;
    };
    const Quat q = Quat::euler(10, 20, 30);
    // The last case guards precision: the cosine of its half angle, 0.025 degrees, differs from 1
    // by about 1e-7, close to float resolution, so an arccosine of the dot product could miss the
    // tolerance.
    const Case cases[] = {
        {Quat::identity(), Quat::euler(0, 90, 0), 90},
        {Quat::euler(0, 10, 0), Quat::euler(0, 350, 0), 20},
        {Quat::identity(), Quat::euler(0, 270, 0), 90}, // the short way round
        {Quat::identity(), Quat::euler(0, 180, 0), 180},
        {q, {-q.x, -q.y, -q.z, -q.w}, 0}, // q and -q are one rotation
        {q, q * Quat::angleAxis(0.05f, Vec3::right()), 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_NEAR(angleBetween(c.a, c.b), c.degrees, 2e-3f);
        EXPECT_NEAR(angleBetween(c.b, c.a), c.degrees, 2e-3f);
    }
}

TEST(Quaternion, SlerpEndpointsMidpointAndClamping) {
    const Quat a = Quat::euler(0, 20, 0), b = Quat::euler(0, 100, 0);
    EXPECT_TRUE(sameRotation(slerp(a, b, 0), a));
    EXPECT_TRUE(sameRotation(slerp(a, b, 1), b));
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.5f), Quat::euler(0, 60, 0)));
    EXPECT_TRUE(sameRotation(slerp(a, b, 0.25f), Quat::euler(0, 40, 0)));
    EXPECT_TRUE(sameRotation(slerp(a, b, 2), b));
    // The arc is 80 degrees, so 1.5 gives 20 + 120 = 140, past b.
    EXPECT_TRUE(sameRotation(slerpUnclamped(a, b, 1.5f), Quat::euler(0, 140, 0)));
    // The sign of b does not change the path.
    EXPECT_TRUE(sameRotation(slerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f), Quat::euler(0, 60, 0)));
    // Nearly equal rotations stay unit length and in between.
    const Quat c = Quat::euler(0, 20.01f, 0), m = slerp(a, c, 0.5f);
    // The two yaws are 0.01 degrees apart, where dividing by the sine of the angle between them
    // becomes unreliable.
    EXPECT_NEAR(dot(m, m), 1, 1e-5f);
    EXPECT_NEAR(angleBetween(a, m), angleBetween(m, c), 1e-3f);
}

TEST(Quaternion, LerpIsNormalisedAndClamped) {
    const Quat a = Quat::euler(0, 0, 0), b = Quat::euler(0, 90, 0);
    const Quat m = lerp(a, b, 0.5f);
    // The plain average of these two has a squared length of about 0.85, so the blend must be
    // normalised again.
    EXPECT_NEAR(dot(m, m), 1, 1e-5f);
    EXPECT_TRUE(sameRotation(m, Quat::euler(0, 45, 0))); // symmetric blend lands on the middle
    EXPECT_TRUE(sameRotation(lerp(a, b, 5), b));
    EXPECT_TRUE(sameRotation(lerp(a, {-b.x, -b.y, -b.z, -b.w}, 0.5f), Quat::euler(0, 45, 0)));
}

TEST(Quaternion, RotateTowardsStepsAndStops) {
    const Quat from = Quat::identity(), to = Quat::euler(0, 90, 0);
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 30), Quat::euler(0, 30, 0)));
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 90), to));
    EXPECT_TRUE(sameRotation(rotateTowards(from, to, 500), to));
    Quat q = from;
    for (int i = 0; i < 10; ++i)
        q = rotateTowards(q, to, 25);
    // The yaw goes 25, 50, 75, then 90 on the fourth step, and the other six must leave it there.
    // Exact equality means the last step has to land on the target itself, not close to it.
    EXPECT_EQ(q, to);
}
