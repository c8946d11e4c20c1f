/*
 * Runs the physics system through the engine: tests place objects with colliders, advance time in
 * steps of 0.02 s, and check queries, trigger callbacks, allocations and the geometry handed to
 * navigation. Trigger tests mostly use TriggerRecorder, which appends one line per callback to the
 * fixture's lines, so the order across both objects of a pair can be compared. stepOnce clears
 * that vector before stepping, so callbacks fired between steps, such as those from setActive,
 * must be read before the next call. Queries see moved transforms without a step, except those of
 * static colliders already placed.
 */
#include "platform/physics/PhysicsSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "platform/physics/Physics.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Writes "<object> enter|stay|exit <other>" for every trigger callback it receives.
class TriggerRecorder : public Behaviour {
  public:
    explicit TriggerRecorder(std::vector<std::string>& lines) : lines_(lines) {}
    void onTriggerEnter(Collider& other) override { record("enter", other); }
    void onTriggerStay(Collider& other) override { record("stay", other); }
    void onTriggerExit(Collider& other) override { record("exit", other); }

  private:
    void record(const char* what, Collider& other) {
        // The receiver's name comes first, so an overlap of two recorded objects gives two lines.
        // Names are copied as text, so the lines outlast destroyed objects.
        lines_.push_back(object().name() + " " + what + " " + other.object().name());
    }
    std::vector<std::string>& lines_;
};

class PhysicsSystemTest : public test::EngineFixture {
  protected:
    // One frame of 0.02 s: exactly one physics step.
    std::vector<std::string> stepOnce() {
        lines.clear();
        engine.step(0.02f);
        return lines;
    }
    // Box sizes are full lengths: a zone at (0, 1, 0) spans x and z from -2 to 2 and y from 0 to
    // 2. A walker at x = 1 overlaps it, one at x = 10 does not.
    Object& zoneAt(Vec3 at) {
        Object& zone = create("zone");
        zone.transform().setPosition(at);
        auto& box = zone.addComponent<BoxCollider>(Vec3{4, 2, 4});
        box.setTrigger(true);
        box.setStatic(true);
        zone.addComponent<TriggerRecorder>(lines);
        return zone;
    }
    Object& walkerAt(Vec3 at) {
        Object& walker = create("walker");
        walker.transform().setPosition(at);
        walker.addComponent<CapsuleCollider>(0.4f, 1.8f);
        walker.addComponent<TriggerRecorder>(lines);
        return walker;
    }
    using Lines = std::vector<std::string>;
    Lines lines;
};

TEST_F(PhysicsSystemTest, CollidersFollowTheirTransformsLayerCentreAndScale) {
    Object& crate = create("crate");
    crate.setLayer(10);
    auto& box = crate.addComponent<BoxCollider>(Vec3{1, 1, 1});
    crate.transform().setPosition({0, 0, 10}); // moved after the collider joined

    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, 1u << 10, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_EQ(hit.collider, &box);
    EXPECT_EQ(hit.object(), &crate);
    EXPECT_EQ(hit.transform(), &crate.transform());
    EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, 1u << 0)) << "the object's layer is used";

    crate.setLayer(0);
    EXPECT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, 1u << 0)) << "layer changes are picked up";

    // A child collider offset by its centre under a scaled, turned parent.
    Object& parent = create("parent");
    parent.transform().setPosition({20, 0, 0});
    parent.transform().setLocalScale({2, 2, 2});
    parent.transform().setRotation(Quat::angleAxis(90, Vec3::up())); // local +Z now points along +X
    Object& child = scene->createObject("child", parent);
    auto& sphere = child.addComponent<SphereCollider>(0.5f);
    sphere.setCenter({0, 0, 3}); // 6 m along world +X after scale and rotation
    // The sphere's centre ends up at world (26, 0, 0), so a ray dropped from y = 10 meets its 1 m
    // radius at y = 1.
    ASSERT_TRUE(Physics::raycast({26, 10, 0}, {0, -1, 0}, 50, kAllLayers, hit));
    EXPECT_EQ(hit.collider, &sphere);
    EXPECT_NEAR(hit.distance, 10 - 1, 1e-3f) << "radius 0.5 scaled by 2";
}

// A query right after another skips re-syncing while nothing has changed; each kind of change in
// between must still reach the next query.
TEST_F(PhysicsSystemTest, EveryChangeBetweenTwoQueriesReachesTheSecond) {
    struct Case {
        const char* name;
        std::function<void(Transform& parent, Object& child)> change;
        float distance; ///< < 0: no hit
    };
    // The box starts 10 m ahead of the ray's origin, its near face at 9.5. Moving the parent by 5
    // gives 14.5; scaling z by 2 puts the centre at 20 with a half depth of 1, giving 19. The
    // turns swing the child behind or beside the ray, unparenting keeps its local position and so
    // drops it at x = 0, and layer 3 is not in the mask.
    const Case cases[] = {
        {"parent moved",
         [](Transform& p, Object&) {
             p.setLocalPosition(p.localPosition() + Vec3{0, 0, 5});
         },
         14.5f},
        {"parent turned",
         [](Transform& p, Object&) {
             p.rotate({0, 180, 0});
         },
         -1},
        {"parent euler",
         [](Transform& p, Object&) {
             p.setLocalEulerAngles({0, 90, 0});
         },
         -1},
        {"parent scaled",
         [](Transform& p, Object&) {
             p.setLocalScale({1, 1, 2});
         },
         19},
        {"child unparented", [](Transform&, Object& c) { c.transform().setParent(nullptr, false); }, -1},
        {"child layer", [](Transform&, Object& c) { c.setLayer(3); }, -1},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing removes the objects of earlier cases, so each case moves on to its own x.
        x += 10;
        Object& parent = create("parent");
        parent.transform().setPosition({x, 0, 0});
        Object& child = scene->createObject("child", parent);
        child.transform().setLocalPosition({0, 0, 10});
        child.addComponent<BoxCollider>(Vec3{1, 1, 1});
        RaycastHit hit;
        // This query brings the world up to date, so the one after the change would repeat 9.5 if
        // the change went unnoticed.
        ASSERT_TRUE(Physics::raycast({x, 0, 0}, {0, 0, 1}, 50, 1u << 0, hit));
        EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
        c.change(parent.transform(), child);
        const bool hits = Physics::raycast({x, 0, 0}, {0, 0, 1}, 50, 1u << 0, hit);
        EXPECT_EQ(hits, c.distance >= 0);
        if (hits && c.distance >= 0) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        }
    }
}

TEST_F(PhysicsSystemTest, StaticCollidersArePlacedOnceThenOnlyOnRequest) {
    Object& wall = create("wall");
    auto& box = wall.addComponent<BoxCollider>(Vec3{4, 4, 1});
    box.setStatic(true);
    wall.transform().setPosition({0, 0, 10}); // scene set-up after the collider joined: still honoured
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // Once placed, the wall ignores this move in steps and queries alike until syncTransform
    // places it anew, at 20 - 0.5 = 19.5.
    wall.transform().setPosition({0, 0, 20});
    stepOnce();
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f) << "scene geometry is not re-synced";
    box.syncTransform();
    ASSERT_TRUE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 50, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
}

TEST_F(PhysicsSystemTest, TriggerCallbacksReachBothObjectsAcrossSteps) {
    zoneAt({0, 1, 0});
    Object& walker = walkerAt({10, 1, 0});
    EXPECT_EQ(stepOnce(), Lines{});

    walker.transform().setPosition({1, 1, 0});
    EXPECT_EQ(stepOnce(), (Lines{"zone enter walker", "walker enter zone"}));
    EXPECT_EQ(stepOnce(), (Lines{"zone stay walker", "walker stay zone"}));
    lines.clear();
    // 0.06 s makes three steps of 0.02 s, each with a stay for both objects: 3 * 2 = 6 lines. The
    // vector is cleared by hand because stepOnce is not used here.
    engine.step(0.06f); // three physics steps in one frame: one stay each
    EXPECT_EQ(lines.size(), 6u);

    walker.transform().setPosition({10, 1, 0});
    EXPECT_EQ(stepOnce(), (Lines{"zone exit walker", "walker exit zone"}));
    EXPECT_EQ(stepOnce(), Lines{});
}

TEST_F(PhysicsSystemTest, DeactivationDisablingAndDestructionEndPairsOnce) {
    zoneAt({0, 1, 0});
    Object& walker = walkerAt({1, 1, 0});
    stepOnce();

    // Deactivated: the zone hears the exit at once; the walker's own behaviours are inactive.
    lines.clear();
    walker.setActive(false);
    EXPECT_EQ(lines, Lines{"zone exit walker"});
    // The exit was delivered at deactivation, so the next step must not report the lost pair
    // again.
    EXPECT_EQ(stepOnce(), Lines{});
    walker.setActive(true);
    EXPECT_EQ(stepOnce(), (Lines{"zone enter walker", "walker enter zone"}));

    // Only the collider switched off: both objects' behaviours still run and hear it.
    auto* capsule = walker.getComponent<CapsuleCollider>();
    lines.clear();
    capsule->setEnabled(false);
    EXPECT_EQ(lines, (Lines{"zone exit walker", "walker exit zone"}));
    EXPECT_EQ(stepOnce(), Lines{});
    capsule->setEnabled(true);
    EXPECT_EQ(stepOnce(), (Lines{"zone enter walker", "walker enter zone"}));

    lines.clear();
    engine.destroy(walker); // outside a frame: at once
    EXPECT_EQ(lines, Lines{"zone exit walker"});
    EXPECT_EQ(stepOnce(), Lines{}) << "exactly once";
    // This ray also crosses the zone, which spans x from -2 to 2. No hit therefore shows that the
    // capsule is gone and that this raycast passes through triggers.
    EXPECT_FALSE(Physics::raycast({1, 10, 0}, {0, -1, 0}, 20)) << "gone from queries";
}

// A behaviour that deactivates another object when its trigger is entered.
class Deactivator : public Behaviour {
  public:
    explicit Deactivator(Object& target) : target_(target) {}
    // Runs in the middle of callback delivery, when the target's own pair may still be waiting for
    // its turn.
    void onTriggerEnter(Collider&) override { target_.setActive(false); }

  private:
    Object& target_;
};

TEST_F(PhysicsSystemTest, ASideSwitchedOffDuringDeliveryGetsNoFurtherCallbacks) {
    Object& zone = zoneAt({0, 1, 0});
    Object& a = walkerAt({1, 1, 0});
    a.setName("a");
    Object& b = walkerAt({-1, 1, 0});
    b.setName("b");
    zone.addComponent<Deactivator>(b);
    // Which walker's pair the zone hears first is left open, so the checks count single lines
    // instead of comparing the whole list.
    const Lines seen = stepOnce();
    // b went inactive in the zone's first enter callback: it leaves with one exit and no enter of its own.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "zone exit b"), 1) << testing::PrintToString(seen);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "b enter zone"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "a enter zone"), 1);
    EXPECT_EQ(stepOnce(), (Lines{"zone stay a", "a stay zone"}));
}

TEST_F(PhysicsSystemTest, IgnoredPairsStaySilentButQueriesStillSeeThem) {
    Object& zone = zoneAt({0, 1, 0});
    Object& walker = create("walker");
    walker.setActive(false); // ignored before its collider ever woke
    auto& capsule = walker.addComponent<CapsuleCollider>(0.4f, 1.8f);
    walker.addComponent<TriggerRecorder>(lines);
    walker.transform().setPosition({1, 1, 0});
    auto& box = *zone.getComponent<BoxCollider>();
    // The pair is set as (capsule, box) and asked as (box, capsule): the order of the two
    // colliders does not matter.
    Physics::ignoreCollision(capsule, box);
    EXPECT_TRUE(Physics::isCollisionIgnored(box, capsule));
    walker.setActive(true);

    EXPECT_EQ(stepOnce(), Lines{});
    EXPECT_TRUE(Physics::raycast({1, 10, 0}, {0, -1, 0}, 20));
    // Lifting the ignore lets the existing overlap begin with an enter at the next step, though
    // neither object has moved.
    Physics::ignoreCollision(capsule, box, false);
    EXPECT_EQ(stepOnce(), (Lines{"zone enter walker", "walker enter zone"}));
}

TEST_F(PhysicsSystemTest, ATriggersLayersAreKeptFromBeforeItJoinsAndFollowedAfter) {
    Object& zone = create("zone");
    zone.setActive(false);
    auto& box = zone.addComponent<BoxCollider>(Vec3{4, 2, 4});
    box.setTrigger(true);
    box.setTriggerLayers(1u << 5); // before the collider has a body
    zone.addComponent<TriggerRecorder>(lines);
    zone.setActive(true);
    // New objects are on layer 0, so a mask holding only layer 5 filters the walker out. Widening
    // the mask starts the overlap at the next step without any movement.
    walkerAt({1, 1, 0});
    EXPECT_EQ(stepOnce(), Lines{});
    box.setTriggerLayers(kAllLayers);
    EXPECT_EQ(stepOnce(), (Lines{"zone enter walker", "walker enter zone"}));
}

TEST_F(PhysicsSystemTest, OverlapSphereAndAllHitsNameColliders) {
    Object& a = create("a");
    auto& boxA = a.addComponent<BoxCollider>();
    Object& b = create("b");
    b.transform().setPosition({0, 0, 3});
    auto& boxB = b.addComponent<BoxCollider>();
    std::vector<Collider*> found;
    // This sphere spans z from 0.4 to 2.6 and so touches both boxes, centred at z = 0 and 3. The
    // next spans -1.6 to -0.4 and reaches only a; the single entry expected there also shows that
    // overlapSphere replaces the vector's old contents.
    Physics::overlapSphere({0, 0, 1.5f}, 1.1f, kAllLayers, found);
    EXPECT_EQ(found.size(), 2u);
    Physics::overlapSphere({0, 0, -1}, 0.6f, kAllLayers, found);
    EXPECT_EQ(found, std::vector<Collider*>{&boxA});

    std::vector<RaycastHit> hits;
    Physics::raycastAll({0, 0, -5}, {0, 0, 1}, 20, kAllLayers, hits);
    ASSERT_EQ(hits.size(), 2u);
    std::vector<Object*> objects{hits[0].object(), hits[1].object()};
    EXPECT_TRUE((objects == std::vector<Object*>{&a, &b}) || (objects == std::vector<Object*>{&b, &a}));
    (void)boxB;
}

TEST_F(PhysicsSystemTest, LeavingASceneDeliversNoExitsIntoIt) {
    engine.setBuildList({{"Overlap",
                          [this](Scene& s) {
                              Object& zone = s.createObject("zone");
                              auto& box = zone.addComponent<BoxCollider>(Vec3{4, 2, 4});
                              box.setTrigger(true);
                              zone.addComponent<TriggerRecorder>(lines);
                              s.createObject("walker").addComponent<SphereCollider>();
                          }},
                         {"Empty", nullptr}});
    engine.loadSceneNow(0);
    EXPECT_EQ(stepOnce(), Lines{"zone enter walker"});
    lines.clear();
    engine.loadSceneNow(1);
    // The pair still overlaps when its scene is unloaded; ending it must not call the zone's
    // recorder.
    EXPECT_EQ(lines, Lines{});
    EXPECT_EQ(stepOnce(), Lines{});
    EXPECT_EQ(engine.system<PhysicsSystem>().world().bodyCount(), 0u);
}

// Counts trigger callbacks without allocating.
class TriggerCounter : public Behaviour {
  public:
    // Only adds to an int. TriggerRecorder would build strings and grow a vector, and the
    // allocation test would count those.
    void onTriggerEnter(Collider&) override { ++calls; }
    void onTriggerStay(Collider&) override { ++calls; }
    void onTriggerExit(Collider&) override { ++calls; }
    int calls = 0;
};

TEST_F(PhysicsSystemTest, StepsAndQueriesWithMovingCollidersDoNotAllocate) {
    Object& zone = create("zone");
    auto& box = zone.addComponent<BoxCollider>(Vec3{4, 2, 4});
    box.setTrigger(true);
    auto& counter = zone.addComponent<TriggerCounter>();
    std::vector<Object*> movers;
    for (int i = 0; i < 20; ++i) {
        Object& m = create("mover");
        // Four rows of five at z = 0, 1.5, 3 and 4.5. The zone reaches to z = 2, so the first two
        // rows start inside it and the others outside.
        m.transform().setPosition({float(i % 5) - 2, 1, float(i / 5) * 1.5f});
        m.addComponent<CapsuleCollider>(0.4f, 1.8f);
        movers.push_back(&m);
    }
    PhysicsSystem& physics = engine.system<PhysicsSystem>();
    RaycastHit hit;
    std::vector<RaycastHit> hits;
    auto frame = [&](int i) {
        // Movers step in and out of the zone, so pairs begin and end throughout.
        Object& m = *movers[std::size_t(i) % movers.size()];
        // One mover shifts per call: 0.3 m forward in the first 20 of 40 calls, back in the next
        // 20, so the layout repeats every 40.
        m.transform().setPosition(m.transform().position() + Vec3{0, 0, i % 40 < 20 ? 0.3f : -0.3f});
        Physics::raycast({-10, 1, 0}, {1, 0, 0}, 60, kAllLayers, hit);
        Physics::raycastAll({-10, 1, 3}, {1, 0, 0}, 60, kAllLayers, hits);
        Physics::sphereCast({0, 5, 0}, 0.3f, {0, -1, 0}, 10, kAllLayers, hit);
        physics.fixedStep(0.02f);
    };
    // Two full cycles let hits and the buffers behind the queries and steps reach their working
    // size before counting starts.
    for (int i = 0; i < 80; ++i)
        frame(i);
    test::AllocationScope scope;
    for (int i = 0; i < 400; ++i)
        frame(i);
    EXPECT_EQ(scope.count(), 0u);
    // Shows that callbacks were really delivered, so the zero above does not come from an idle
    // world. The count includes the 80 warm-up frames.
    EXPECT_GT(counter.calls, 400);
}

TEST_F(PhysicsSystemTest, NavGeometryComesFromStaticCollidersWithAnArea) {
    Object& floor = create("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    auto& slab = floor.addComponent<BoxCollider>(Vec3{10, 1, 10});
    slab.setStatic(true);
    slab.setNavArea(NavArea::Walkable);
    Object& rock = create("rock");
    auto& rockBox = rock.addComponent<BoxCollider>();
    rockBox.setStatic(true); // no nav area: ignored
    Object& crate = create("crate");
    crate.addComponent<BoxCollider>().setNavArea(NavArea::Obstacle); // not static: ignored

    std::vector<NavTriangle> triangles;
    PhysicsSystem::collectNavGeometry(*scene, triangles);
    // Only the floor is both static and given an area, so 12 triangles are its six box faces of
    // two each.
    ASSERT_EQ(triangles.size(), 12u);
    int upward = 0;
    for (const NavTriangle& t : triangles) {
        EXPECT_EQ(t.area, NavArea::Walkable);
        const Vec3 n = cross(t.b - t.a, t.c - t.a).normalized();
        // The triangle's midpoint relative to the box centre. On a convex box an outward normal
        // has a positive dot product with it, which checks the winding a, b, c.
        const Vec3 centre = (t.a + t.b + t.c) / 3.0f - Vec3{0, -0.5f, 0};
        EXPECT_GT(dot(n, centre), 0) << "faces point out of the box";
        if (n.y > 0.99f) {
            ++upward;
            EXPECT_NEAR(t.a.y, 0, 1e-4f);
        }
    }
    EXPECT_EQ(upward, 2) << "the walkable top";

    floor.setActive(false);
    triangles.clear();
    PhysicsSystem::collectNavGeometry(*scene, triangles);
    EXPECT_TRUE(triangles.empty());
}

} // namespace
} // namespace gw
