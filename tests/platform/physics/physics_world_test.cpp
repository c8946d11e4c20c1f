/*
 * Checks PhysicsWorld's ray, line, sphere, capsule and overlap queries and its trigger events.
 * Expected answers come from distances worked out by hand, from small geometric models of the
 * shapes, from Bullet's own tests on the same world, or from a second world or query that must
 * agree. The PhysicsWorldTest fixture gives a test an empty world and short ways to add bodies,
 * and TriggerTest adds a step that turns trigger events into comparable values. Randomised tests
 * draw from a fixed seed, so adding, dropping or reordering a draw changes the data that follows.
 * Their closing hit counts make sure the loops really compared something.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "platform/math/MathUtil.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Tolerance for results with an exact expected value on paper. Most sphere and capsule sweeps
// checked by hand use a looser 1e-2f instead.
constexpr float kTol = 1e-3f;

// The randomised cases' numbers: the same every run.
struct RandomFloats {
    // The whole state of the generator, advanced by each call. The crowd test saves and restores
    // it to draw the same numbers twice.
    std::uint32_t seed;
    float operator()(float lo, float hi) {
        // Relies on unsigned arithmetic wrapping modulo 2^32, so overflow here is well defined.
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat soonest, so 8 are dropped. The 24 left fit a
        // float exactly and are scaled to the range. With lo -15 and hi 15, a shifted value of
        // 2^23 is half of 2^24 and gives -15 + 15 = 0.
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    }
};

// GoogleTest builds a new fixture for each test, so bodies never carry over and the first one
// added gets index 0, which PairingRules depends on.
class PhysicsWorldTest : public ::testing::Test {
  protected:
    // Position is the centre and half the half-extents, so box({0, 0, 5}, {1, 1, 0.5f}) has its
    // near face at z = 4.5. Static unless told otherwise, unlike body().
    PhysicsBodyId box(Vec3 at, Vec3 half, int layer = 0, bool trigger = false, bool isStatic = true) {
        PhysicsBodyDesc d;
        d.shape = PhysicsShape::box(half);
        d.position = at;
        d.layer = layer;
        d.isTrigger = trigger;
        d.isStatic = isStatic;
        return world.add(d);
    }
    // For shapes other than plain boxes and for things that move: not static by default, the
    // opposite of box().
    PhysicsBodyId body(PhysicsShape shape, Vec3 at, bool trigger = false, bool isStatic = false) {
        PhysicsBodyDesc d;
        d.shape = std::move(shape);
        d.position = at;
        d.isTrigger = trigger;
        d.isStatic = isStatic;
        return world.add(d);
    }
    // A 100 m x 100 m floor of two triangles at y = 0, facing up.
    PhysicsBodyId ground() {
        PhysicsBodyDesc d;
        // The triangles share the diagonal x = z. Their winding makes them face up: the edges (0,
        // 0, 100) and (100, 0, 100) of the first have a cross product along +y.
        d.shape =
            PhysicsShape::mesh({{-50, 0, -50}, {-50, 0, 50}, {50, 0, 50}, {50, 0, -50}}, {0, 1, 2, 0, 2, 3});
        d.isStatic = true;
        return world.add(d);
    }

    // Bullet's own ray test agrees with a hit within its few-cm tolerance. A ray that starts within a
    // centimetre of a surface is where Bullet's answer differs between builds (it may or may not count
    // that body): only clear starts are compared.
    void expectBulletAgrees(Vec3 from, Vec3 to, bool found, const RaycastHit& hit) {
        // Asks the Bullet world behind the queries under test, so both answers are about the same
        // bodies in the same poses.
        auto* bullet = static_cast<btCollisionWorld*>(world.nativeWorld());
        btCollisionWorld::ClosestRayResultCallback reference({from.x, from.y, from.z}, {to.x, to.y, to.z});
        bullet->rayTest(reference.m_rayFromWorld, reference.m_rayToWorld, reference);
        // Only distances are compared, and only when both sides found something. Whether a hit
        // should exist at all is settled by the callers' own sampling. Bullet reports a fraction
        // of the segment, so 0.25 of a 20 m line means 5 m.
        if (found && reference.hasHit() && hit.distance > 0.01f) {
            EXPECT_NEAR(hit.distance, reference.m_closestHitFraction * distance(from, to), 0.05f);
        }
    }

    // Declared before the world, so it is constructed first and destroyed last and is in place for
    // the world's whole life.
    test::LogCapture log;
    PhysicsWorld world;
};

// Four boxes stand along +z with near faces at 1.5 (the trigger), 4.5, 9.5 and 19.5. Each case's
// mask and trigger mode decide which of them is the first the ray may report.
TEST_F(PhysicsWorldTest, ClosestRayHonoursLayerMasksAndTriggers) {
    const PhysicsBodyId near = box({0, 0, 5}, {1, 1, 0.5f}, 0);
    const PhysicsBodyId mid = box({0, 0, 10}, {1, 1, 0.5f}, 13);
    const PhysicsBodyId trigger = box({0, 0, 2}, {1, 1, 0.5f}, 0, true);
    const PhysicsBodyId far = box({0, 0, 20}, {1, 1, 0.5f}, 4);

    struct Case {
        std::uint32_t mask;
        QueryTriggers triggers;
        // A default id is not valid and stands for "no hit expected".
        PhysicsBodyId expected;
        // Also the expected z of the hit point, because the ray starts at the origin and runs
        // along +z.
        float distance;
    };
    // Bits 10 and 20 in the several-layers case belong to no body here, so asking for empty layers
    // must not disturb the answer. A mask of 0 finds nothing even with triggers included.
    const Case cases[] = {
        {kAllLayers, QueryTriggers::Ignore, near, 4.5f},
        {kAllLayers, QueryTriggers::Collide, trigger, 1.5f},
        {(1u << 0) | (1u << 10) | (1u << 13) | (1u << 20), QueryTriggers::Ignore, near,
         4.5f}, // several layers
        {1u << 13, QueryTriggers::Ignore, mid, 9.5f},
        {1u << 4, QueryTriggers::Ignore, far, 19.5f},
        {1u << 5, QueryTriggers::Ignore, {}, 0},
        {0, QueryTriggers::Collide, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        RaycastHit hit;
        const bool found = world.raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask, hit, c.triggers);
        // ASSERT rather than EXPECT, since the checks below read a hit that must exist.
        ASSERT_EQ(found, c.expected.valid());
        if (!found) continue;
        EXPECT_EQ(hit.body, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, kTol);
        EXPECT_NEAR(hit.point.z, c.distance, kTol);
        // The ray travels along +z and meets the near face, whose outward normal points back at
        // it.
        EXPECT_NEAR(hit.normal.z, -1, kTol);
    }
    RaycastHit hit;
    // The nearest solid face is at 4.5. The trigger at 1.5 is well within reach, so this also
    // shows that triggers are left out when no mode is passed.
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, 4.4f, kAllLayers, hit)) << "stops at maxDistance";
    // The direction is 7 long, yet the distance must come back in metres: 19.5, not 19.5 / 7.
    EXPECT_TRUE(world.raycast({0, 0, 0}, {0, 0, 7}, INFINITY, 1u << 4, hit)) << "any length, no limit";
    EXPECT_NEAR(hit.distance, 19.5f, kTol);
}

// The start point (0, 0.2, 0) lies inside each of the shapes, so the ray must report the wall's
// near face at 9.5 and never the inner body at distance 0.
TEST_F(PhysicsWorldTest, RayStartingInsideAShapeSkipsItAndHitsWhatIsBehind) {
    const PhysicsBodyId wall = box({0, 0, 10}, {5, 5, 0.5f});
    const PhysicsShape shapes[] = {PhysicsShape::box({1, 1, 1}), PhysicsShape::sphere(1),
                                   PhysicsShape::capsule(0.5f, 2)};
    for (const PhysicsShape& shape : shapes) {
        const PhysicsBodyId inner = body(shape, {0, 0, 0});
        RaycastHit hit;
        ASSERT_TRUE(world.raycast({0, 0.2f, 0}, {0, 0, 1}, 50, kAllLayers, hit));
        EXPECT_EQ(hit.body, wall) << "shape kind " << int(shape.kind);
        EXPECT_NEAR(hit.distance, 9.5f, kTol);
        // Leaves only the wall for the next shape, so each kind is tested alone.
        world.remove(inner);
    }
}

TEST_F(PhysicsWorldTest, AllHitsReturnsEachColliderOnceIncludingTheCastersOwn) {
    ground();
    // The caster's own body around the origin is skipped by the ray (it starts inside), but a collider
    // of the caster in front of it (a held shield) is reported for the caller to skip.
    const PhysicsBodyId own = body(PhysicsShape::capsule(0.4f, 1.8f), {0, 1, 0});
    // Spans z 0.55 to 0.65 and y 1.2 to 1.8. The ray is at y 1.445 when it reaches the front of
    // it, so it is met squarely.
    const PhysicsBodyId shield = body(PhysicsShape::box({0.3f, 0.3f, 0.05f}), {0, 1.5f, 0.6f});
    const PhysicsBodyId a = box({0, 1.5f, 5}, {1, 1, 0.5f});
    const PhysicsBodyId b = box({0, 1.5f, 9}, {1, 1, 0.5f}, 11);
    box({0, 1.5f, 30}, {1, 1, 0.5f}); // beyond the ray

    std::vector<RaycastHit> hits;
    // Room for more hits than the scene can give, so an unchanged capacity afterwards shows that
    // the caller's buffer was filled in place without growing.
    hits.reserve(16);
    const auto capacity = hits.capacity();
    // Eye at 1.5 m looking forward and slightly down, reaching the ground at z = 15.
    const Vec3 origin{0, 1.5f, 0}, direction{0, -0.1f, 1};
    world.raycastAll(origin, direction, 20, kAllLayers, hits);
    EXPECT_EQ(hits.capacity(), capacity);

    // Looks hits up by body, because the test does not assume any order in the result.
    auto find = [&](PhysicsBodyId id) {
        return std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.body == id; });
    };
    ASSERT_EQ(hits.size(), 4u) << "shield, two boxes, the ground (once although it has two triangles)";
    EXPECT_NE(find(shield), hits.end());
    EXPECT_NE(find(a), hits.end());
    EXPECT_NE(find(b), hits.end());
    EXPECT_EQ(find(own), hits.end());
    for (const RaycastHit& h : hits) {
        // The direction passed in is slightly longer than 1, so this holds only if distances are
        // measured along the normalised direction.
        const Vec3 expected = origin + direction.normalized() * h.distance;
        EXPECT_NEAR(distance(h.point, expected), 0, kTol);
    }
    // The ground is picked out by its normal: the ray meets the boxes on their front faces, whose
    // normals have no upward part.
    const auto groundHit = std::find_if(hits.begin(), hits.end(), [](auto& h) { return h.normal.y > 0.9f; });
    ASSERT_NE(groundHit, hits.end());
    // The ray drops 0.1 m per metre of z, so from 1.5 m it lands at z = 15. On such a shallow
    // slope 1 mm of height moves the point 1 cm along z, hence the wider tolerance.
    EXPECT_NEAR(groundHit->point.z, 15, 1e-2f);

    // The buffer still holds the four earlier hits. Only the box on layer 11 may be left in it
    // afterwards.
    world.raycastAll(origin, direction, 20, 1u << 11, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].body, b);
    world.raycastAll(origin, direction, 20, 1u << 7, hits);
    EXPECT_TRUE(hits.empty()) << "the buffer is cleared";
}

// Boxes are answered by an exact slab test rather than Bullet's iterative cast. Checked against the
// geometry itself (hit point on the surface, face normal, nothing entered earlier by 2 cm samples) and
// against Bullet's own ray test, which agrees within its few-cm tolerance.
TEST_F(PhysicsWorldTest, BoxRaysHitTheExactSurfaceFirst) {
    // A model of a box kept beside the world's own body, used to judge hits without asking the
    // code under test.
    struct Box {
        Vec3 position, half;
        Quat rotation;
        PhysicsBodyId id;
        // Undoes the pose: after this the box is centred at the origin with its faces square to
        // the axes.
        Vec3 local(Vec3 p) const { return rotation.inverse() * (p - position); }
        // Strict comparisons, so a point exactly on a face counts as outside.
        bool contains(Vec3 p) const {
            const Vec3 l = local(p);
            return std::fabs(l.x) < half.x && std::fabs(l.y) < half.y && std::fabs(l.z) < half.z;
        }
    };
    RandomFloats next{99};
    std::vector<Box> boxes;
    for (int i = 0; i < 30; ++i) {
        Box b{{next(-15, 15), next(-4, 4), next(-15, 15)},
              {next(0.2f, 3), next(0.2f, 3), next(0.2f, 3)},
              Quat::euler(next(0, 360), next(0, 360), next(0, 360)),
              {}};
        PhysicsBodyDesc d;
        d.shape = PhysicsShape::box(b.half);
        d.position = b.position;
        d.rotation = b.rotation;
        b.id = world.add(d);
        boxes.push_back(b);
    }
    int hitsChecked = 0;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(testing::Message() << "ray " << i);
        const Vec3 from{next(-18, 18), next(-5, 5), next(-18, 18)};
        const Vec3 to{next(-18, 18), next(-5, 5), next(-18, 18)};
        const Vec3 dir = (to - from).normalized();
        RaycastHit hit;
        const bool found = world.linecast(from, to, kAllLayers, hit);
        // After a hit, samples stop 2 cm short of it so that rounding does not place one inside
        // the box that was hit. Without a hit the whole segment must be free.
        const float reach = found ? hit.distance - 0.02f : distance(from, to);
        std::vector<const Box*> near; // boxes the segment comes close to and does not start in
        for (const Box& b : boxes) {
            // How far along the segment the point nearest the box's centre lies. The clamp keeps
            // it on the segment: a box behind the start gives a negative value, which becomes 0.
            const float along = std::clamp(dot(b.position - from, dir), 0.0f, distance(from, to));
            // The length of the half-extents is the radius of the ball around the box, 3 for
            // half-extents {1, 2, 2}. A box whose ball the segment misses cannot contain a sample,
            // so dropping it only saves time. Boxes containing the start are left out because rays
            // do not report them.
            if (distance(from + dir * along, b.position) <= b.half.length() && !b.contains(from))
                near.push_back(&b);
        }
        for (float t = 0; t < reach; t += 0.02f)
            for (const Box* b : near)
                ASSERT_FALSE(b->contains(from + dir * t)) << "entered a box unreported";

        // Called for misses as well; the helper itself skips what cannot be compared.
        expectBulletAgrees(from, to, found, hit);
        if (!found) continue;
        ++hitsChecked;
        // Dereferenced without an end check: the world holds only the bodies listed in boxes, so a
        // hit's id is expected to be among them.
        const Box& b =
            *std::find_if(boxes.begin(), boxes.end(), [&](const Box& x) { return x.id == hit.body; });
        EXPECT_FALSE(b.contains(from));
        const Vec3 l = b.local(hit.point);
        // How far the point lies beyond the faces on each axis. On the surface the largest is 0
        // and the others are at most 0. For half {1, 2, 3} and a local point {1, 0.5, -1} it is
        // {0, -1.5, -2}.
        const Vec3 excess{std::fabs(l.x) - b.half.x, std::fabs(l.y) - b.half.y, std::fabs(l.z) - b.half.z};
        EXPECT_NEAR(std::max({excess.x, excess.y, excess.z}), 0, 1e-3f) << "on the surface";
        // The axis with the largest excess is the one whose face was hit, and the sign of the
        // local coordinate then picks which of its two faces. In the example above that is axis 0
        // with l.x > 0, so the local normal is +x.
        const int face = excess.x > excess.y ? (excess.x > excess.z ? 0 : 2) : (excess.y > excess.z ? 1 : 2);
        Vec3 faceNormal;
        if (face == 0) faceNormal = {l.x > 0 ? 1.0f : -1.0f, 0, 0};
        if (face == 1) faceNormal = {0, l.y > 0 ? 1.0f : -1.0f, 0};
        if (face == 2) faceNormal = {0, 0, l.z > 0 ? 1.0f : -1.0f};
        // The face normal is built in the box's own frame and has to be turned into the world
        // before comparing.
        EXPECT_NEAR(distance(hit.normal, b.rotation * faceNormal), 0, 1e-3f);
    }
    // Without a minimum the test would also pass if rays stopped hitting anything.
    EXPECT_GT(hitsChecked, 80);
}

// Capsules and spheres too (people and their volumes, what sight and fire rays are aimed at): checked
// against the shape itself and Bullet's own ray test as for boxes, turned and tilted every way.
TEST_F(PhysicsWorldTest, CapsuleAndSphereRaysHitTheExactSurfaceFirst) {
    // One model for both kinds: a sphere is a capsule whose core segment has shrunk to a point, so
    // half is 0.
    struct Round {
        Vec3 position;
        Quat rotation;
        float radius, half; // half: from the centre to a cap's centre, 0 for a sphere
        PhysicsBodyId id;
        // The vector from the nearest point of the core segment to p, turned back into world axes.
        // With half 1 and a local point {0.3, 1.4, 0}, y is clamped to 1 and the result is {0.3,
        // 0.4, 0}, length 0.5. That length against the radius tells inside from outside, and on
        // the surface the direction is the normal.
        Vec3 offAxis(Vec3 p) const {
            const Vec3 l = rotation.inverse() * (p - position);
            return rotation * (l - Vec3{0, std::clamp(l.y, -half, half), 0});
        }
        bool contains(Vec3 p) const { return offAxis(p).length() < radius; }
    };
    RandomFloats next{7};
    std::vector<Round> bodies;
    for (int i = 0; i < 30; ++i) {
        Round b{{next(-15, 15), next(-4, 4), next(-15, 15)},
                Quat::euler(next(0, 360), next(0, 360), next(0, 360)),
                next(0.2f, 1.5f),
                0,
                {}};
        PhysicsBodyDesc d;
        // Every third body is a sphere and keeps the half of 0 it was created with.
        if (i % 3 == 0) {
            d.shape = PhysicsShape::sphere(b.radius);
        } else {
            const float height = 2 * b.radius + next(0, 3); // caps included
            d.shape = PhysicsShape::capsule(b.radius, height);
            // The shape takes the full height, the model the distance to a cap's centre. Radius
            // 0.5 and height 3 give 3 / 2 - 0.5 = 1.
            b.half = height / 2 - b.radius;
        }
        d.position = b.position;
        d.rotation = b.rotation;
        b.id = world.add(d);
        bodies.push_back(b);
    }
    // startsInside counts pairs of a ray and a body around its start, so one ray can add several.
    int hitsChecked = 0, startsInside = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE(testing::Message() << "ray " << i);
        const Vec3 from{next(-18, 18), next(-5, 5), next(-18, 18)};
        const Vec3 to{next(-18, 18), next(-5, 5), next(-18, 18)};
        const Vec3 dir = (to - from).normalized();
        RaycastHit hit;
        const bool found = world.linecast(from, to, kAllLayers, hit);
        const float reach = found ? hit.distance - 0.02f : distance(from, to);
        // Unlike the box test, each body is sampled along the whole reach with no distance check
        // first.
        for (const Round& b : bodies) {
            if (b.contains(from)) {
                ++startsInside;
                continue;
            }
            for (float t = 0; t < reach; t += 0.02f)
                ASSERT_FALSE(b.contains(from + dir * t)) << "entered a body unreported";
        }

        expectBulletAgrees(from, to, found, hit);
        if (!found) continue;
        ++hitsChecked;
        const Round& b =
            *std::find_if(bodies.begin(), bodies.end(), [&](const Round& x) { return x.id == hit.body; });
        EXPECT_FALSE(b.contains(from));
        // One vector checks both the point and the normal, on the caps and along the side alike,
        // with no need to know which part was hit.
        const Vec3 out = b.offAxis(hit.point);
        EXPECT_NEAR(out.length(), b.radius, 1e-3f) << "on the surface";
        EXPECT_NEAR(distance(hit.normal, out.normalized()), 0, 1e-3f);
    }
    EXPECT_GT(hitsChecked, 50);
    EXPECT_GT(startsInside, 0) << "some rays start inside a body, which they do not report";
}

// The near face is at 4.5, so ends at 4.4 and 4.6 bracket it: the first line stops just short, the
// second just reaches in.
TEST_F(PhysicsWorldTest, LinecastStopsAtItsEnd) {
    box({0, 0, 5}, {1, 1, 0.5f});
    RaycastHit hit;
    EXPECT_FALSE(world.linecast({0, 0, 0}, {0, 0, 4.4f}, kAllLayers, hit));
    ASSERT_TRUE(world.linecast({0, 0, 0}, {0, 0, 4.6f}, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.5f, kTol);
    // Start and end are equal, so there is no direction to cast in. The point is also outside the
    // box, so a miss cannot be put down to starting inside.
    EXPECT_FALSE(world.linecast({0, 0, 3}, {0, 0, 3}, kAllLayers, hit)) << "a zero-length line hits nothing";
}

TEST_F(PhysicsWorldTest, PoseRotationAndScaleShapeTheHits) {
    const PhysicsBodyId id = box({0, 0, 10}, {1, 1, 1}, 0, false, false);
    RaycastHit hit;
    // 45 degrees about Y turns the box into a diamond whose corner faces the ray.
    world.setPose(id, {0, 0, 10}, Quat::angleAxis(45, Vec3::up()));
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    // The corner is half the square's diagonal from the centre: 10 - 1.414 = 8.586.
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.0f), kTol);
    // Turned 30 degrees, the near face still meets the ray; its normal turns with the box.
    const Quat turn = Quat::angleAxis(30, Vec3::up());
    world.setPose(id, {0, 0, 10}, turn);
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    // The face stays 1 m from the centre along its own normal, but the ray crosses that metre at
    // 30 degrees, which takes 1 / cos 30 = 1.155. The hit is at 8.845.
    EXPECT_NEAR(hit.distance, 10 - 1 / std::cos(30 * math::kDeg2Rad), kTol);
    EXPECT_NEAR(distance(hit.normal, turn * Vec3{0, 0, -1}), 0, kTol);

    // The turn is undone first so that the z scale lies along the ray. The half-depth of 1 becomes
    // 3 and the near face is at 20 - 3 = 17.
    world.setPose(id, {0, 0, 20}, Quat::identity());
    world.setScale(id, {1, 1, 3});
    ASSERT_TRUE(world.raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 17, kTol);

    // Capsule: radius by the larger of x and z scale, height by y.
    const PhysicsBodyId capsule = body(PhysicsShape::capsule(0.5f, 2), {5, 0, 0});
    // The radius becomes 0.5 * max(2, 1) = 1 and the height 2 * 3 = 6. From above, the top is met
    // at y 3; from the side, the surface at x 5 - 1 = 4.
    world.setScale(capsule, {2, 3, 1});
    ASSERT_TRUE(world.raycast({5, 10, 0}, {0, -1, 0}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 10 - 3, kTol);
    ASSERT_TRUE(world.raycast({0, 0, 0}, {1, 0, 0}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 5 - 1, kTol);
}

TEST_F(PhysicsWorldTest, MeshIsHitFromBothSidesWithTheNormalFacingTheRay) {
    const PhysicsBodyId floor = ground();
    RaycastHit hit;
    ASSERT_TRUE(world.raycast({3, 10, 4}, {0, -1, 0}, 50, kAllLayers, hit));
    EXPECT_EQ(hit.body, floor);
    EXPECT_NEAR(hit.distance, 10, kTol);
    EXPECT_NEAR(hit.normal.y, 1, kTol);
    // From below, the ray meets the back of triangles that face up. It must still hit, and the
    // normal must turn to -y to face the ray.
    ASSERT_TRUE(world.raycast({3, -2, 4}, {0, 1, 0}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.normal.y, -1, kTol);
}

TEST_F(PhysicsWorldTest, SphereCastFindsWhatARayMissesAndSkipsStartOverlaps) {
    ground();
    // Spans x 0.4 to 0.6, so a ray at x 0 passes it while a sphere of radius 0.5 on the same path
    // catches its edge.
    const PhysicsBodyId post = box({0.5f, 1, 10}, {0.1f, 1, 0.1f});
    RaycastHit hit;
    EXPECT_FALSE(world.raycast({0, 1, 0}, {0, 0, 1}, 20, kAllLayers, hit))
        << "the ray passes beside the post";
    ASSERT_TRUE(world.sphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_EQ(hit.body, post);
    // The sphere's edge meets the post's corner edge (x 0.4, z 9.9): the centre stops where
    // (z - 9.9)^2 + 0.4^2 = 0.5^2.
    EXPECT_NEAR(hit.distance, 9.9f - 0.3f, 1e-2f);
    EXPECT_NEAR(hit.point.z, 9.9f, 1e-2f);
    // The normal runs from the contact edge to the sphere's centre, (-0.4, 0, -0.3) / 0.5, so z is
    // about -0.6. A face normal of -1 would be wrong here, hence the loose bound.
    EXPECT_LT(hit.normal.z, -0.5f);

    // The centre would have to travel 9.6 to touch the post.
    EXPECT_FALSE(world.sphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 9.5f, kAllLayers, hit)) << "too short";

    // Starting with the sphere already in the post: the post is not reported, the wall behind it is.
    const PhysicsBodyId wall = box({0, 1, 15}, {3, 3, 0.5f});
    ASSERT_TRUE(world.sphereCast({0.5f, 1, 10}, 0.3f, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_EQ(hit.body, wall);
    // The wall's near face is at z 14.5, which is 4.5 from the start. The cast distance is the
    // centre's travel, so the radius comes off.
    EXPECT_NEAR(hit.distance, 4.5f - 0.3f, 1e-2f);

    // Down onto the ground mesh.
    ASSERT_TRUE(world.sphereCast({20, 5, 20}, 0.3f, {0, -1, 0}, 20, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.7f, 1e-2f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-2f);
}

// Boxes answer sphere casts exactly (not through Bullet's iterative cast): faces, edges and corners of a
// turned box must give Bullet's own distances and normals.
TEST_F(PhysicsWorldTest, SphereCastsAgainstBoxesAgreeWithBulletsSweep) {
    PhysicsBodyDesc d;
    d.shape = PhysicsShape::box({1.5f, 0.5f, 0.8f});
    d.position = {2, 1, 3};
    d.rotation = Quat::euler(20, 35, -10);
    d.isStatic = true;
    world.add(d);
    auto* native = static_cast<btCollisionWorld*>(world.nativeWorld());
    // One Bullet sphere serves all sweeps; its radius is set anew for each, so the 1 here is never
    // used for a cast.
    btSphereShape sphere(1);
    int hits = 0, misses = 0;
    for (int i = 0; i < 200; ++i) {
        // Starts on a shell around the box, aimed at points scattered over and past it.
        const float a = float(i) * 2.399963f, b = float(i % 17) / 17.0f * 3.14159f;
        const Vec3 from =
            d.position + Vec3{std::cos(a) * std::sin(b), std::cos(b), std::sin(a) * std::sin(b)} * 4.0f;
        // The aim strays up to 2, 1 and 1.5 m from the centre, more than the box's half-extents,
        // which gives misses as well as hits on edges and corners.
        const Vec3 aim = d.position + Vec3{std::sin(float(i) * 0.7f) * 2, std::cos(float(i) * 1.3f),
                                           std::sin(float(i) * 2.1f) * 1.5f};
        const float radius = 0.1f + float(i % 5) * 0.15f;
        const Vec3 dir = (aim - from).normalized();
        SCOPED_TRACE(testing::Message() << "sweep " << i);
        sphere.setUnscaledRadius(radius);
        // Both sweeps cover 10 m along the unit direction, so Bullet's hit fraction times 10 is a
        // distance in metres.
        const btVector3 f(from.x, from.y, from.z),
            t(from.x + dir.x * 10, from.y + dir.y * 10, from.z + dir.z * 10);
        btCollisionWorld::ClosestConvexResultCallback expected(f, t);
        // The same rotation at both ends makes this a pure slide, as in sphereCast.
        native->convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), f),
                                btTransform(btQuaternion::getIdentity(), t), expected);
        RaycastHit hit;
        const bool found = world.sphereCast(from, radius, dir, 10, kAllLayers, hit);
        ASSERT_EQ(found, expected.hasHit());
        if (!found) {
            ++misses;
            continue;
        }
        ++hits;
        EXPECT_NEAR(hit.distance, expected.m_closestHitFraction * 10, 5e-3f);
        const btVector3 n = expected.m_hitNormalWorld.normalized();
        // Allows about 8 degrees between the two normals.
        EXPECT_GT(dot(hit.normal, Vec3{n.x(), n.y(), n.z()}), 0.99f);
        // hit.distance gives where the centre stops, so the contact point must be one radius away
        // from there.
        EXPECT_NEAR((hit.point - (from + dir * hit.distance)).length(), radius, 5e-3f)
            << "the point is on the sphere";
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 10);
}

// Casts through a crowded street stop looking once nothing farther can be nearer: the nearest hit in
// the whole world must still be the nearest of what each body alone would report.
TEST(PhysicsWorldCrowd, TheNearestHitIsTheNearestOfEachBodyAlone) {
    RandomFloats next{2024};
    PhysicsWorld all;
    // One world per body, held by pointer so that growing the vector does not move the worlds
    // themselves.
    std::vector<std::unique_ptr<PhysicsWorld>> alone;
    // Index b means the same body in ids, aloneIds and alone. The ids are kept apart because each
    // world hands out its own.
    std::vector<PhysicsBodyId> ids, aloneIds;
    auto add = [&](PhysicsBodyDesc d) {
        ids.push_back(all.add(d));
        alone.push_back(std::make_unique<PhysicsWorld>());
        aloneIds.push_back(alone.back()->add(d));
    };
    // Added first, so it is body 0. The changes halfway start from 1 and leave it in place.
    PhysicsBodyDesc floor;
    floor.shape =
        PhysicsShape::mesh({{-40, 0, -40}, {-40, 0, 40}, {40, 0, 40}, {40, 0, -40}}, {0, 1, 2, 0, 2, 3});
    floor.isStatic = true;
    add(floor);
    for (int i = 0; i < 90; ++i) {
        PhysicsBodyDesc d;
        switch (i % 4) {
        case 0: // walls and their pieces side by side, some sharing a face
            d.shape = PhysicsShape::box({next(0.2f, 4), next(0.5f, 3), next(0.2f, 4)});
            break;
        case 1: // turned boxes
            d.shape = PhysicsShape::box({next(0.3f, 2), next(0.3f, 2), next(0.3f, 2)});
            d.rotation = Quat::euler(next(-40, 40), next(0, 360), next(-40, 40));
            break;
        case 2: // people
            d.shape = PhysicsShape::capsule(next(0.3f, 0.5f), next(1.6f, 2));
            break;
        default:
            d.shape = PhysicsShape::sphere(next(0.2f, 1.5f));
        }
        // i % 8 == 0 implies i % 4 == 0, so the row is made of the unturned boxes of case 0. They
        // stand 2 m apart and the places repeat, which produces the near ties allowed for below.
        d.position = i % 8 == 0 && !ids.empty() ? Vec3{float(i % 5) * 2, 1, 12} // a row of touching boxes
                                                : Vec3{next(-30, 30), next(0, 4), next(-30, 30)};
        d.isStatic = i % 3 != 2;
        // Every fifth body goes to layer 3, so the queries that ask for layer 0 alone have
        // something to leave out.
        d.layer = i % 5 == 4 ? 3 : 0;
        add(d);
    }
    int hits = 0;
    for (int q = 0; q < 1200; ++q) {
        if (q == 600) {
            // Halfway, some of the street moves, is switched off or goes, static bodies too.
            for (std::size_t b = 1; b < ids.size(); ++b) {
                // Applied to the shared world and then to the body's own, which must stay in step.
                // With 90 bodies no index is a multiple of two of 9, 13 and 17, so a body is
                // moved, switched off or removed, but not two of these.
                auto change = [&](PhysicsWorld& w, PhysicsBodyId id) {
                    if (b % 9 == 0)
                        w.setPose(id, {next(-30, 30), next(0, 4), next(-30, 30)}, Quat::euler(0, 30, 0));
                    if (b % 13 == 0) w.setEnabled(id, false);
                    if (b % 17 == 0) w.remove(id);
                };
                const std::uint32_t kept = next.seed;
                change(all, ids[b]);
                next.seed = kept; // the same new place in both worlds
                change(*alone[b], aloneIds[b]);
            }
        }
        const Vec3 from{next(-35, 35), next(0.2f, 6), next(-35, 35)};
        const Vec3 dir = Vec3{next(-1, 1), next(-0.4f, 0.2f), next(-1, 1)}.normalized();
        const float reach = next(2, 90), radius = next(0.1f, 0.6f);
        // Every seventh query asks for layer 0 only. As 7 and 3 share no factor, each of the three
        // kinds of cast gets both masks.
        const std::uint32_t mask = q % 7 == 0 ? 1u : kAllLayers;
        // Chooses the kind of cast from q alone, so the shared world and the single-body worlds
        // are asked exactly the same question.
        auto cast = [&](PhysicsWorld& w, RaycastHit& hit) {
            switch (q % 3) {
            case 0:
                return w.raycast(from, dir, reach, mask, hit);
            case 1:
                return w.sphereCast(from, radius, dir, reach, mask, hit);
            default:
                return w.capsuleCast(from, from + Vec3{0, 1.2f, 0}, radius, dir, reach, mask, hit);
            }
        };
        SCOPED_TRACE(testing::Message() << "query " << q);
        // The two smallest distances so far. Hits at 5, 3 and 4 leave nearest 3 and second 4: the
        // 3 pushes the 5 down to second, then the 4 replaces it.
        float nearest = INFINITY, second = INFINITY;
        std::size_t nearestBody = 0;
        for (std::size_t b = 0; b < alone.size(); ++b) {
            RaycastHit hit;
            if (!cast(*alone[b], hit)) continue;
            if (hit.distance < nearest) {
                second = nearest;
                nearest = hit.distance;
                nearestBody = b;
            } else {
                second = std::min(second, hit.distance);
            }
        }
        RaycastHit hit;
        const bool found = cast(all, hit);
        // nearest stays infinite when no body alone is hit, and then the shared world must miss
        // too.
        ASSERT_EQ(found, std::isfinite(nearest));
        if (!found) continue;
        ++hits;
        EXPECT_NEAR(hit.distance, nearest, 1e-5f);
        // When two bodies are within 1 mm of each other either may be named, so only the distance
        // is checked.
        if (second - nearest > 1e-3f) {
            EXPECT_EQ(hit.body, ids[nearestBody]);
        }
    }
    EXPECT_GT(hits, 600);
}

// Capsules are given by the centres of their caps and a radius. Hit distances are how far the
// capsule travels, so an upright one of radius 0.5 stops 0.5 before a face.
TEST_F(PhysicsWorldTest, CapsuleCastSweepsTheWholeCapsuleAndSkipsWhatItStartsOn) {
    const PhysicsBodyId floor = ground();
    const PhysicsBodyId wall = box({0, 1, 10}, {3, 1, 1});          // near face z 9
    const PhysicsBodyId beam = box({0, 2.7f, 5}, {3, 0.5f, 0.5f});  // bottom y 2.2, near face z 4.5
    const PhysicsBodyId post = box({0.9f, 1, -5}, {0.1f, 1, 0.1f}); // near face z -4.9, x 0.8..1.0
    const PhysicsBodyId ceiling = box({20, 4, 0}, {2, 0.5f, 2});    // bottom y 3.5
    // direction need not be of unit length: the ceiling case passes {0, 2, 0} and still expects
    // 1.5 m, from the capsule's top at y 2 to the underside at 3.5.
    struct Case {
        const char* what;
        Vec3 point1, point2;
        float radius;
        Vec3 direction;
        PhysicsBodyId body;
        float distance;
        Vec3 normal;
    };
    // The first capsule's top is at y 2 and passes under the beam at 2.2. The second's reaches y 3
    // and stops at the beam, 4.5 - 0.5 = 4. The lying one has a cap centred at x 1, in line with
    // the post, and stops at 4.9 - 0.3 = 4.6.
    const Case cases[] = {
        // Standing on the floor (touching it): the floor is not reported, the wall is.
        {"standing, into the wall", {0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {0, 0, 1}, wall, 8.5f, {0, 0, -1}},
        // Only the top of a taller capsule meets the beam.
        {"tall, under the beam", {0, 0.5f, 0}, {0, 2.5f, 0}, 0.5f, {0, 0, 1}, beam, 4.0f, {0, 0, -1}},
        // Lying along x: its end cap meets the post a sphere at its centre passes.
        {"lying, end cap to the post", {-1, 1, 0}, {1, 1, 0}, 0.3f, {0, 0, -1}, post, 4.6f, {0, 0, 1}},
        {"lying, down to the floor", {29, 5, 0}, {31, 5, 0}, 0.3f, {0, -1, 0}, floor, 4.7f, {0, 1, 0}},
        {"standing, up to the ceiling",
         {20, 0.5f, 0},
         {20, 1.5f, 0},
         0.5f,
         {0, 2, 0},
         ceiling,
         1.5f,
         {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(world.capsuleCast(c.point1, c.point2, c.radius, c.direction, 20, kAllLayers, hit));
        EXPECT_EQ(hit.body, c.body);
        EXPECT_NEAR(hit.distance, c.distance, 1e-2f);
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-2f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-2f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-2f);
        // The points' order does not matter.
        RaycastHit reversed;
        ASSERT_TRUE(world.capsuleCast(c.point2, c.point1, c.radius, c.direction, 20, kAllLayers, reversed));
        EXPECT_NEAR(reversed.distance, hit.distance, 1e-3f);
    }

    RaycastHit hit;
    // The wall is met after 8.5, so 8.4 must find nothing.
    EXPECT_FALSE(world.capsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {0, 0, 1}, 8.4f, kAllLayers, hit))
        << "too short";
    // A surface already touched at the start is skipped even when the cast moves straight into it,
    // so callers get no hit at distance 0.
    EXPECT_FALSE(world.capsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {0, -1, 0}, 5, kAllLayers, hit))
        << "pressing into the floor it stands on";
    // Starting inside the wall: the wall is skipped, the post beyond it is met.
    ASSERT_TRUE(
        world.capsuleCast({0.9f, 0.8f, 9.5f}, {0.9f, 1.2f, 9.5f}, 0.2f, {0, 0, -1}, 20, kAllLayers, hit));
    EXPECT_EQ(hit.body, post);
    // The start at z 9.5 lies within the wall's 9 to 11. The capsule's top at y 1.4 clears the
    // beam, and it stops 0.2 before the post's face at -4.9, after 14.2.
    EXPECT_NEAR(hit.distance, 9.5f - (-4.9f + 0.2f), 1e-2f);
    // Equal points: the sphere cast's answer.
    RaycastHit sphere;
    ASSERT_TRUE(world.sphereCast({0, 1, 0}, 0.5f, {0, 0, 1}, 20, kAllLayers, sphere));
    ASSERT_TRUE(world.capsuleCast({0, 1, 0}, {0, 1, 0}, 0.5f, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_EQ(hit.body, sphere.body);
    EXPECT_NEAR(hit.distance, sphere.distance, 1e-3f);
}

// The near faces are at 4.5, 9.5 and 14.5; the capsule's radius of 0.4 comes off each expected
// distance.
TEST_F(PhysicsWorldTest, CapsuleCastHonoursLayerMasksAndTriggers) {
    box({0, 1, 5}, {3, 1, 0.5f}, 2, true); // a trigger zone on layer 2
    box({0, 1, 10}, {3, 1, 0.5f}, 3);      // a wall on layer 3
    const PhysicsBodyId far = box({0, 1, 15}, {3, 1, 0.5f}, 4);
    struct Case {
        std::uint32_t mask;
        QueryTriggers triggers;
        float distance; // 0: no hit
    };
    // Layer 2 holds only the trigger, so asking for it while ignoring triggers finds nothing
    // although the layer matches. Layer 1 holds no body at all.
    const Case cases[] = {
        {kAllLayers, QueryTriggers::Ignore, 9.5f - 0.4f},
        {kAllLayers, QueryTriggers::Collide, 4.5f - 0.4f},
        {1u << 4, QueryTriggers::Collide, 14.5f - 0.4f},
        {1u << 2, QueryTriggers::Ignore, 0},
        {1u << 1, QueryTriggers::Collide, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " triggers " << int(c.triggers));
        RaycastHit hit;
        const bool found =
            world.capsuleCast({0, 0.6f, 0}, {0, 1.4f, 0}, 0.4f, {0, 0, 1}, 30, c.mask, hit, c.triggers);
        EXPECT_EQ(found, c.distance > 0);
        if (found) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-2f);
        }
    }
    RaycastHit hit;
    ASSERT_TRUE(world.capsuleCast({0, 0.6f, 0}, {0, 1.4f, 0}, 0.4f, {0, 0, 1}, 30, 1u << 4, hit));
    EXPECT_EQ(hit.body, far);
}

// The sphere around (1, 0.5, 0) reaches from x -0.5 to 2.5 and below the floor. It touches both
// floor triangles, yet the floor may be listed only once.
TEST_F(PhysicsWorldTest, OverlapSphereListsTouchedBodiesOnce) {
    const PhysicsBodyId floor = ground();
    const PhysicsBodyId a = box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3);
    const PhysicsBodyId t = box({1.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3, true);
    box({3.2f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 3); // 0.2 m beyond the sphere's reach

    std::vector<PhysicsBodyId> found;
    world.overlapSphere({1, 0.5f, 0}, 1.5f, kAllLayers, found);
    // The touched trigger is missing here because no trigger mode was passed.
    std::vector<PhysicsBodyId> expected{floor, a};
    // Puts both lists in index order, so the test does not depend on the order in which bodies are
    // found.
    auto sorted = [](std::vector<PhysicsBodyId> v) {
        std::sort(v.begin(), v.end(), [](auto x, auto y) { return x.index < y.index; });
        return v;
    };
    EXPECT_EQ(sorted(found), sorted(expected));
    // The floor is on layer 0 and drops out, the trigger is now wanted, and the list from the
    // first query must be replaced.
    world.overlapSphere({1, 0.5f, 0}, 1.5f, 1u << 3, found, QueryTriggers::Collide);
    expected = {a, t};
    EXPECT_EQ(sorted(found), sorted(expected));
}

// A query whose layers hold few bodies tests them one by one; one whose layers hold many walks the
// broadphase tree. Both must name the same bodies: moved, rotated, disabled and relayered ones, triggers,
// and bodies just clear of the sphere or just touching it.
TEST_F(PhysicsWorldTest, OverlapSphereAnswersAlikeForFewAndManyBodiesOnItsLayers) {
    // These stand about 200 m away and never touch the sphere. They are there only to raise the
    // number of bodies on layer 2.
    for (int i = 0; i < 80; ++i) // the crowd on layer 2 that makes a query of layers 1 and 2 walk the tree
        box({200.0f + 3 * static_cast<float>(i), 0.5f, 200}, {0.5f, 0.5f, 0.5f}, 2, false, i % 2 == 0);
    ground();
    std::vector<PhysicsBodyId> few;
    for (int i = 0; i < 24; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        // Distances from the centre run from 0.5 to 3 m, so the radii tried below take in some
        // bodies and leave others out.
        const float r = 0.5f + 0.25f * static_cast<float>(i % 11);
        PhysicsBodyDesc d;
        d.shape = i % 3 == 0   ? PhysicsShape::capsule(0.4f, 1.8f)
                  : i % 3 == 1 ? PhysicsShape::sphere(0.3f)
                               : PhysicsShape::box({0.3f, 0.6f, 0.2f});
        d.position = {r * std::cos(a), 0.9f, r * std::sin(a)};
        d.rotation = Quat::euler(15.0f * static_cast<float>(i), 40.0f * static_cast<float>(i), 0);
        d.layer = 1;
        d.isTrigger = i % 7 == 3;
        d.isStatic = i % 4 == 1; // the many-bodies way finds these in the fixed bodies' grid
        few.push_back(world.add(d));
    }
    world.setEnabled(few[4], false);
    // Now on layer 2, so only the two-layer query may find it. onLayerOne drops it before the
    // answers are compared.
    world.setLayer(few[5], 2);
    world.setPose(few[6], {1.2f, 0.9f, 0.3f}, Quat::euler(0, 90, 0));
    // One on the sphere's surface to the bit, one a hair outside (radius 2 about the origin at y 0.9).
    world.setPose(few[7], {2.3f, 0.9f, 0}, Quat::identity());     // a sphere of 0.3: touching
    world.setPose(few[8], {2.3f, 0.9f, 0.01f}, Quat::identity()); // a box 0.3 wide at x: just clear or in
    // Reduces an answer to the sorted indices of the test bodies still on layer 1, which is the
    // part both queries must agree on.
    auto onLayerOne = [&](std::vector<PhysicsBodyId> v) {
        std::vector<std::uint32_t> out;
        for (PhysicsBodyId id : v)
            if (std::find(few.begin(), few.end(), id) != few.end() && id != few[5]) out.push_back(id.index);
        std::sort(out.begin(), out.end());
        return out;
    };
    for (QueryTriggers triggers : {QueryTriggers::Ignore, QueryTriggers::Collide})
        for (float radius : {0.5f, 1.0f, 2.0f, 3.5f}) {
            std::vector<PhysicsBodyId> byOne, byTree;
            world.overlapSphere({0, 0.9f, 0}, radius, 1u << 1, byOne, triggers);
            world.overlapSphere({0, 0.9f, 0}, radius, (1u << 1) | (1u << 2), byTree, triggers);
            SCOPED_TRACE(testing::Message() << "radius " << radius);
            // Two empty answers would agree as well, so each radius must find something.
            EXPECT_FALSE(byOne.empty());
            EXPECT_EQ(onLayerOne(byOne), onLayerOne(byTree));
            // If the filter removes nothing, the one-layer query returned only bodies of that
            // layer.
            EXPECT_EQ(onLayerOne(byOne).size(), byOne.size()) << "nothing off the asked layer";
        }
}

// Drives the world's trigger steps by hand: a test moves or changes bodies, calls step() and
// compares the events of that step alone.
class TriggerTest : public PhysicsWorldTest {
  protected:
    // The parts of an event the tests care about, with an equality that lets whole vectors be
    // compared in one EXPECT_EQ.
    struct Seen {
        TriggerEvent::Phase phase;
        PhysicsBodyId trigger, other;
        bool operator==(const Seen&) const = default;
    };
    // Runs one trigger step and returns its events as values, which stay valid when the next step
    // refills the buffer.
    std::vector<Seen> step() {
        world.stepTriggers(events);
        std::vector<Seen> seen;
        for (const TriggerEvent& e : events)
            seen.push_back({e.phase, e.trigger, e.other});
        return seen;
    }
    // Kept between steps so that its storage is reused, which the allocation test at the end
    // relies on.
    std::vector<TriggerEvent> events;
    using P = TriggerEvent::Phase;
};

// The zone spans x -2 to 2 and the walker's radius is 0.4, so it overlaps at x 1.5 and -1.5 but
// not at 2.5.
TEST_F(TriggerTest, EnterStayExitAcrossSteps) {
    const PhysicsBodyId zone = box({0, 1, 0}, {2, 1, 2}, 0, true, true);
    const PhysicsBodyId walker = body(PhysicsShape::capsule(0.4f, 1.8f), {10, 1, 0});
    EXPECT_TRUE(step().empty());

    world.setPose(walker, {1.5f, 1, 0}, Quat::identity());
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Enter, zone, walker}}));
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Stay, zone, walker}}));
    world.setPose(walker, {-1.5f, 1, 0}, Quat::identity());
    // Crossing the zone between two steps while ending inside it is still a Stay, not an Exit and
    // a new Enter.
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Stay, zone, walker}}));

    world.setPose(walker, {2.5f, 1, 0}, Quat::identity()); // 0.1 m clear of the zone
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Exit, zone, walker}}));
    EXPECT_TRUE(step().empty());
}

TEST_F(TriggerTest, DisablingOrRemovingEitherSideEndsThePairOnce) {
    const PhysicsBodyId zone = box({0, 1, 0}, {2, 1, 2}, 0, true, false);
    const PhysicsBodyId a = body(PhysicsShape::sphere(0.5f), {0, 1, 0});
    // Opens the pair; its Enter is not of interest here.
    step();

    world.setEnabled(a, false);
    std::vector<TriggerEvent> ended;
    // Disabling ends the pair at once, before any step. Taking the event removes it from what the
    // next step will deliver, so an owner sees it once whichever way it is collected.
    world.takeEndedPairs(ended);
    ASSERT_EQ(ended.size(), 1u) << "handed out at once for owners that deliver immediately";
    EXPECT_EQ(ended[0].phase, P::Exit);
    EXPECT_TRUE(step().empty()) << "already taken";

    world.setEnabled(a, true);
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Enter, zone, a}}));

    world.setEnabled(zone, false); // the trigger itself goes
    // This time nobody took the ended pair, so the next step delivers its Exit, and the one after
    // is silent.
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Exit, zone, a}}));
    EXPECT_TRUE(step().empty());
    world.setEnabled(zone, true);
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Enter, zone, a}}));

    world.remove(a);
    // The Exit still carries the id of the removed body, so a listener can tell who left even
    // though the id is no longer alive.
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Exit, zone, a}}));
    EXPECT_TRUE(step().empty());

    const PhysicsBodyId b = body(PhysicsShape::sphere(0.5f), {0, 1, 0});
    // Same index but a different id: code holding the old id must not reach the new body by
    // mistake.
    EXPECT_EQ(b.index, a.index) << "the slot is reused";
    EXPECT_FALSE(world.contains(a)) << "but the old id stays dead";
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Enter, zone, b}}));
    world.remove(zone);
    EXPECT_EQ(step(), (std::vector<Seen>{{P::Exit, zone, b}}));
}

TEST_F(TriggerTest, PairingRules) {
    ground();
    const PhysicsBodyId staticZone = box({0, 0.5f, 0}, {2, 1, 2}, 0, true, true);
    const PhysicsBodyId staticCrate = box({1, 0.5f, 0}, {0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(step().empty()) << "a static trigger never pairs with static geometry";

    // A moving trigger (a car's volume) pairs with the ground and a crate; a second moving trigger
    // inside it pairs once, not once from each side.
    const PhysicsBodyId carZone = box({10, 0.45f, 0}, {1, 0.5f, 2}, 0, true, false);
    const PhysicsBodyId playerZone = body(PhysicsShape::sphere(0.5f), {10, 0.4f, 1}, true, false);
    const PhysicsBodyId player = body(PhysicsShape::capsule(0.4f, 1.8f), {10, 0.95f, 1});
    auto seen = step();
    // Accepts the pair either way round, since with two triggers either may be named as the
    // trigger. It captures seen by reference and so looks at whichever step was assigned last.
    auto has = [&](PhysicsBodyId x, PhysicsBodyId y) {
        return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
            return s.phase == P::Enter &&
                   ((s.trigger == x && s.other == y) || (s.trigger == y && s.other == x));
        });
    };
    // Car zone with player zone, player and ground, and player zone with player and ground. The
    // player and the ground make no pair, as neither is a trigger.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_TRUE(has(carZone, playerZone));
    EXPECT_TRUE(has(carZone, player));
    EXPECT_TRUE(has(playerZone, player));
    // The id of the ground written out: it was the first body added to a fresh world, so it has
    // index 0.
    EXPECT_TRUE(has(carZone, PhysicsBodyId{0, 1})) << "the ground";
    EXPECT_TRUE(has(playerZone, PhysicsBodyId{0, 1}));
    EXPECT_FALSE(has(staticZone, staticCrate));

    // Ignoring a pair ends it and keeps it silent until the ignore is lifted.
    world.ignoreCollision(player, carZone);
    // Asked in the opposite order to the call that set it: an ignore belongs to the pair, not to
    // one side.
    EXPECT_TRUE(world.isCollisionIgnored(carZone, player));
    seen = step();
    // Only the ignored pair may end; the player's pair with the other zone goes on.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.phase == P::Exit; }), 1);
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
        return s.phase == P::Exit && s.trigger == carZone && s.other == player;
    }));
    world.ignoreCollision(carZone, player, false);
    seen = step();
    // Lifting the ignore while the two still overlap starts the pair again with an Enter.
    EXPECT_TRUE(has(carZone, player));

    // Ignoring never hides a body from queries.
    world.ignoreCollision(player, carZone);
    RaycastHit hit;
    EXPECT_TRUE(world.raycast({10, 5, 1}, {0, -1, 0}, 10, kAllLayers, hit));
    // The ray also passes through the two trigger volumes, which it leaves out by default, and
    // meets the top of the player's capsule.
    EXPECT_EQ(hit.body, player);
    world.remove(player);
    // Removing a body drops its ignores.
    EXPECT_FALSE(world.isCollisionIgnored(carZone, player));
}

// A trigger's layers choose what it pairs with; two triggers pair only when each is on the other's layers,
// whichever of the two is tested first. A pair a change leaves out ends with an Exit.
TEST_F(TriggerTest, TriggerLayersChooseWhatATriggerPairsWith) {
    // Five bodies with indices 0 to 4, of which the first three are triggers. One trigger has a
    // lower index than the zone and one a higher, so both orders of testing a pair are covered.
    const PhysicsBodyId before = box({0, 1, 0.5f}, {0.5f, 0.5f, 0.5f}, 1, true, false); // a lower index
    const PhysicsBodyId zone = box({0, 1, 0}, {2, 1, 2}, 2, true, false);
    const PhysicsBodyId after = box({0, 1, -0.5f}, {0.5f, 0.5f, 0.5f}, 1, true, false);
    const PhysicsBodyId onOne = box({1, 1, 0}, {0.5f, 0.5f, 0.5f}, 1, false, false);
    const PhysicsBodyId onZero = box({-1, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, false, false);
    // Keeps only pairs that involve the zone, since the others overlap each other too, and writes
    // them lower index first so that it does not matter which side was named the trigger.
    auto pairs = [&](const std::vector<Seen>& seen, P phase) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const Seen& e : seen)
            if (e.phase == phase && (e.trigger == zone || e.other == zone))
                out.push_back(
                    {std::min(e.trigger.index, e.other.index), std::max(e.trigger.index, e.other.index)});
        std::sort(out.begin(), out.end());
        return out;
    };
    using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    EXPECT_EQ(pairs(step(), P::Enter), (Pairs{{before.index, zone.index},
                                              {zone.index, after.index},
                                              {zone.index, onOne.index},
                                              {zone.index, onZero.index}}));

    // The zone now wants layer 1 only. The body on layer 0 leaves, and the three on layer 1 stay.
    world.setTriggerLayers(zone, 1u << 1);
    auto seen = step();
    EXPECT_EQ(pairs(seen, P::Exit), (Pairs{{zone.index, onZero.index}}));
    EXPECT_EQ(pairs(seen, P::Stay).size(), 3u);

    // The zone is on layer 2, which these two triggers no longer want. That ends their pairs
    // although the zone still wants them. The plain body on layer 1 has no say and stays.
    world.setTriggerLayers(before, 1u << 0);
    world.setTriggerLayers(after, 1u << 0);
    seen = step();
    EXPECT_EQ(pairs(seen, P::Exit), (Pairs{{before.index, zone.index}, {zone.index, after.index}}));
    EXPECT_EQ(pairs(seen, P::Stay), (Pairs{{zone.index, onOne.index}}));

    world.setTriggerLayers(zone, 0);
    EXPECT_EQ(pairs(step(), P::Exit), (Pairs{{zone.index, onOne.index}}));
    world.setTriggerLayers(zone, kAllLayers);
    // The two other triggers still refuse the zone's layer, so only the plain bodies come back.
    EXPECT_EQ(pairs(step(), P::Enter), (Pairs{{zone.index, onOne.index}, {zone.index, onZero.index}}));
    world.setTriggerLayers(zone, (1u << 1) | (1u << 2)); // its own layer among them: never itself
    seen = step();
    EXPECT_EQ(pairs(seen, P::Exit), (Pairs{{zone.index, onZero.index}}));
    EXPECT_TRUE(pairs(seen, P::Enter).empty());
}

// Refused bodies return an invalid id and leave the world empty. Each refusal is matched by a
// piece of its error text, so an error about something else would not pass.
TEST_F(PhysicsWorldTest, BadInputIsRefusedWithAnErrorLine) {
    struct Case {
        PhysicsBodyDesc desc;
        const char* message;
    };
    PhysicsBodyDesc badIndex;
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    badIndex.shape = PhysicsShape::mesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3});
    PhysicsBodyDesc badRadius;
    badRadius.shape = PhysicsShape::sphere(-1);
    PhysicsBodyDesc badLayer;
    // Layers are bits of a 32-bit mask, so 31 is the highest that can be asked for.
    badLayer.layer = 32;
    PhysicsBodyDesc badPose;
    badPose.position = {NAN, 0, 0};
    for (const Case& c : {Case{badIndex, "mesh index 3"}, Case{badRadius, "sphere radius"},
                          Case{badLayer, "layer 32"}, Case{badPose, "non-finite pose"}}) {
        // Emptied for each case, so that the message found belongs to this one.
        log.clear();
        EXPECT_FALSE(world.add(c.desc).valid());
        EXPECT_TRUE(log.contains(c.message)) << log.dump();
    }
    EXPECT_EQ(world.bodyCount(), 0u);

    box({0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    log.clear();
    EXPECT_FALSE(world.raycast({0, NAN, 0}, {0, 0, 1}, 10, kAllLayers, hit));
    EXPECT_FALSE(world.sphereCast({0, 0, 0}, -0.5f, {0, 0, 1}, 10, kAllLayers, hit));
    EXPECT_FALSE(world.capsuleCast({0, 0, 0}, {0, 1, 0}, 0, {0, 0, 1}, 10, kAllLayers, hit));
    EXPECT_FALSE(world.capsuleCast({0, 0, 0}, {0, INFINITY, 0}, 0.5f, {0, 0, 1}, 10, kAllLayers, hit));
    EXPECT_FALSE(world.capsuleCast({0, 0, 0}, {0, 1, 0}, 0.5f, {0, NAN, 1}, 10, kAllLayers, hit));
    // One error for each of the five calls above: a NaN origin, a negative radius, a zero radius,
    // an infinite point and a NaN direction.
    EXPECT_EQ(log.count(LogLevel::Error), 5) << log.dump();
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 0}, 10, kAllLayers, hit))
        << "no direction: no hit, no error";
    EXPECT_FALSE(world.raycast({0, 0, 0}, {0, 0, 1}, -1, kAllLayers, hit));
    // A zero direction and a negative length count as plain misses. They return false but add
    // nothing to the log.
    EXPECT_EQ(log.count(LogLevel::Error), 5);
}

TEST_F(TriggerTest, QueriesAndTriggerStepsDoNotAllocate) {
    ground();
    for (int i = 0; i < 50; ++i)
        box({float(i % 10) * 4, 1, float(i / 10) * 4 + 5}, {1, 1, 1});
    box({0, 1, 0}, {2, 1, 2}, 0, true, true);
    const PhysicsBodyId mover = body(PhysicsShape::capsule(0.4f, 1.8f), {0, 1, 0});
    std::vector<RaycastHit> hits;
    std::vector<PhysicsBodyId> overlaps;
    RaycastHit hit;
    // One frame's worth of work: a moving body, each kind of query and a trigger step, all writing
    // into buffers that outlive the call.
    auto run = [&](float t) {
        // Moves by at most 0.2 m, so the body stays inside the zone and its pair is kept up on
        // each run.
        world.setPose(mover, {t * 0.1f, 1, 0}, Quat::identity());
        world.raycast({0, 1.5f, 0}, {0.1f, 0, 1}, 60, kAllLayers, hit);
        world.raycastAll({0, 1.5f, 0}, {0.1f, -0.05f, 1}, 60, kAllLayers, hits);
        world.linecast({0, 5, 0}, {30, 0.5f, 30}, kAllLayers, hit);
        world.sphereCast({0, 1.5f, -2}, 0.3f, {0, 0, 1}, 30, kAllLayers, hit);
        world.capsuleCast({0, 0.8f, -2}, {0, 1.8f, -2}, 0.3f, {0.2f, 0, 1}, 30, kAllLayers, hit);
        world.overlapSphere({4, 1, 5}, 2, kAllLayers, overlaps);
        world.stepTriggers(events);
    };
    for (int i = 0; i < 3; ++i)
        run(float(i)); // buffers and Bullet's pools warm up
    test::AllocationScope scope;
    // Repeats the three poses of the warm-up, so nothing here should need more room than was
    // already taken.
    for (int i = 0; i < 10; ++i)
        run(float(i % 3));
    EXPECT_EQ(scope.count(), 0u);
    // Together with the events below, shows that the counted runs had real results to store; a
    // zero count from empty answers would prove little.
    EXPECT_FALSE(hits.empty());
    EXPECT_FALSE(events.empty());

    test::AllocationScope adding; // the counter does see Bullet's allocator and operator new
    body(PhysicsShape::sphere(1), {0, 0, 0});
    EXPECT_GT(adding.count(), 1u);
}

} // namespace
} // namespace gw
