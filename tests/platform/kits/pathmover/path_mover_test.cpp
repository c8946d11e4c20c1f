#include "platform/kits/pathmover/PathMover.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using PathMoverTest = EngineFixture;

void expectAt(const Object& o, Vec3 p) {
    const Vec3 at = o.transform().position();
    EXPECT_NEAR(at.x, p.x, 1e-3f);
    EXPECT_NEAR(at.y, p.y, 1e-3f);
    EXPECT_NEAR(at.z, p.z, 1e-3f);
}

TEST_F(PathMoverTest, WalksThroughTheWaypointsFacingTheWayAndLoopsOrStops) {
    Object& walker = create("Civilian");
    PathMover& mover = walker.addComponent<PathMover>();
    mover.setPoints({{0, 0, 0}, {4, 0, 0}, {4, 0, 3}});
    mover.setSpeed(2);

    mover.advance(1); // on to the first point, where it stands: reached at once, 2 m towards the next
    expectAt(walker, {2, 0, 0});
    EXPECT_EQ(mover.lastReached(), 0);
    EXPECT_EQ(mover.targetIndex(), 1);
    EXPECT_NEAR(walker.transform().eulerAngles().y, 90, 1e-3f);

    mover.advance(1.5f); // 2 m to the corner, then 1 m up the second leg
    expectAt(walker, {4, 0, 1});
    EXPECT_EQ(mover.lastReached(), 1);
    EXPECT_NEAR(walker.transform().eulerAngles().y, 0, 1e-3f);

    mover.advance(1.25f); // loops: 2 m to the last point, then 0.5 m back towards the first
    expectAt(walker, {4 - 0.4f, 0, 3 - 0.3f});
    EXPECT_EQ(mover.lastReached(), 2);
    EXPECT_EQ(mover.targetIndex(), 0);

    mover.setLoops(false);
    mover.setPoints({{0, 0, 0}, {1, 0, 0}});
    mover.advance(100);
    expectAt(walker, {1, 0, 0});
    EXPECT_TRUE(mover.isFinished());
    EXPECT_EQ(mover.lastReached(), 1);
}

TEST_F(PathMoverTest, StopHoldsItInGameTimeAndResumeCarriesOn) {
    Object& walker = create("Civilian");
    PathMover& mover = walker.addComponent<PathMover>();
    Object& a = create("A");
    Object& b = create("B");
    b.transform().setPosition({0, 0, 10});
    mover.setWaypoints({&a, &b});
    mover.setSpeed(1);

    stepFrames(30, 0.05f); // 1.5 s
    expectAt(walker, {0, 0, 1.5f});

    mover.stop();
    stepFrames(20, 0.05f);
    expectAt(walker, {0, 0, 1.5f});

    mover.resume();
    engine.setTimeScale(0);
    stepFrames(20, 0.05f);
    expectAt(walker, {0, 0, 1.5f});
    engine.setTimeScale(2);
    stepFrames(10, 0.05f);
    expectAt(walker, {0, 0, 2.5f});

    // Waypoint objects are followed where they are now.
    b.transform().setPosition({0, 0, -10});
    stepFrames(10, 0.05f);
    expectAt(walker, {0, 0, 1.5f});
}

TEST_F(PathMoverTest, BadWaypointsAndSpeedsAreReportedAndCannotHangIt) {
    Object& walker = create("Civilian");
    PathMover& mover = walker.addComponent<PathMover>();
    Handle<Object> gone(create("Gone"));
    Object& here = create("Here");
    mover.setWaypoints({gone.get(), nullptr, &here});
    EXPECT_EQ(mover.waypointCount(), 2);
    engine.destroy(*gone);

    mover.advance(1);
    EXPECT_TRUE(log.contains("waypoint 0 is gone"));
    EXPECT_EQ(mover.lastReached(), 1);

    // Every waypoint on the same spot as the mover: each frame ends without moving.
    mover.setPoints({{0, 0, 0}, {0, 0, 0}});
    mover.advance(1);
    expectAt(walker, {0, 0, 0});

    mover.setSpeed(-3);
    EXPECT_EQ(mover.speed(), 2);
    EXPECT_TRUE(log.contains("an empty waypoint was left out"));
    EXPECT_TRUE(log.contains("speed -3"));
}

} // namespace
} // namespace gw::test
