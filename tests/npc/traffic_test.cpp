/*
 * Drives traffic cars around a waypoint loop on a flat nav mesh, frame by frame, and checks when
 * they halt, queue, resume, slow down and spin their wheels. A test builds the ground first, then
 * a route, then cars, and steps one frame before it looks at a car, because the route is read and
 * the spawn waypoint taken in that frame. Halting is watched through each car's own state, through
 * a flag shared by all cars, and through trace lines collected by the fixture. Tests that loop
 * over cases destroy their cars and people and step a frame, so nothing carries over to the next
 * case.
 */
#include <string>
#include <vector>

#include "npc/NavMeshTrafficAI.h"
#include "npc/TrafficInspector.h"
#include "npc/TrafficLookout.h"
#include "npc/WheelRotation.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavFocus.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace {

using gw::Vec3;

// A flat 120 m square of road, a route parent with waypoint children, and cars built like the city's: a
// solid body tagged "Traffic", a trigger volume ahead of the bonnet, four wheels.
class TrafficTest : public gw::test::EngineFixture {
  protected:
    // The box is 1 m thick and centred at y = -0.5, so its top lies at y = 0, the height at which
    // routes, cars and people are placed. The static flag and the nav area have to be set before
    // rebuild(), which makes the mesh from what it finds at that moment.
    void buildGround() {
        gw::Object& ground = create("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        auto& box = ground.addComponent<gw::BoxCollider>(Vec3{120, 1, 120});
        box.setStatic(true);
        box.setNavArea(gw::NavArea::Walkable);
        engine.system<gw::NavSystem>().rebuild();
        ASSERT_TRUE(engine.system<gw::NavSystem>().mesh());
    }

    // Points become children in the order given, and that order is what spawnIndex and
    // nextWayPointIndex count in. An empty list gives a parent without children, which the
    // bad-route test uses.
    gw::Object& route(const std::vector<Vec3>& points) {
        gw::Object& parent = create("Route");
        for (std::size_t i = 0; i < points.size(); ++i) {
            gw::Object& wp = create("wp" + std::to_string(i));
            wp.transform().setParent(&parent.transform());
            wp.transform().setPosition(points[i]);
        }
        return parent;
    }

    // A car with speed 0 stays at its spawn point facing +z.
    NavMeshTrafficAI& car(const std::string& name, gw::Object* wpp, int spawnIndex,
                          const std::string& tag = "Traffic", float speed = 10, Vec3 at = {}) {
        // The position `at` shows only on a car that stays parked; with a good route the first
        // frame puts the car at its spawn waypoint.
        gw::Object& o = create(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        auto& agent = o.addComponent<gw::NavAgent>();
        // At 20 m/s² a car reaches its default 10 m/s after half a second and 2.5 m; the lookout
        // test skips that stretch when it measures speed.
        agent.setSpeed(speed);
        agent.setAcceleration(20);
        agent.setAngularSpeed(360);
        o.addComponent<gw::BoxCollider>(Vec3{2, 1.5f, 4}).setCenter({0, 0.75f, 0});
        // The solid body reaches from z = -2 to 2, and this volume from z = 2 to 7 (centre 4.5,
        // depth 5). It therefore begins right at the bonnet, and a person placed 4.5 m ahead
        // stands in its middle.
        auto& volume = o.addComponent<gw::BoxCollider>(Vec3{2.5f, 1.5f, 5});
        volume.setCenter({0, 1, 4.5f});
        volume.setTrigger(true);
        for (int i = 0; i < 4; ++i) {
            gw::Object& wheel = create(name + " wheel" + std::to_string(i));
            wheel.transform().setParent(&o.transform());
            wheel.addComponent<WheelRotation>();
        }
        // wpp and spawnIndex are filled in after the component is added, so they must be set
        // before the next frame is stepped, when the car first uses them.
        auto& ai = o.addComponent<NavMeshTrafficAI>();
        ai.wpp = wpp;
        ai.spawnIndex = spawnIndex;
        return ai;
    }

    // The capsule's centre sits at half its 1.8 m height, which puts the feet at `at`. Its 0.4 m
    // radius returns as a plain number in the lookout test's contact check.
    gw::Object& person(const std::string& name, const std::string& tag, Vec3 at) {
        gw::Object& o = create(name);
        o.setTag(tag);
        o.transform().setPosition(at);
        o.addComponent<gw::CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
        return o;
    }

    // True needs at least one wheel and all of them enabled, so a car that lost its wheels fails
    // the check. False means only that some wheel is off.
    static bool wheelsEnabled(const NavMeshTrafficAI& ai) {
        std::vector<WheelRotation*> wheels;
        ai.object().getComponentsInChildren<WheelRotation>(wheels);
        bool all = !wheels.empty();
        for (WheelRotation* w : wheels)
            all = all && w->isEnabled();
        return all;
    }

    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame and one met by the final frame still counts.
    template <class Done> bool stepUntil(float seconds, Done done) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }

    // The trace callback holds a pointer to this fixture, so it is removed here, before the trace
    // vector it appends to is destroyed.
    ~TrafficTest() override { gw::Trace::stop(); }

    // Holds the car events in the order they were traced, from recordTrace() on.
    std::vector<std::string> trace;
    void recordTrace() {
        gw::Trace::startCallback([this](std::string_view line) {
            // The blank after the word matters: it matches event names such as "car halted" but
            // not the key "car": in other lines. The line is only a view, so a copy is stored.
            if (line.find("\"car ") != std::string_view::npos) trace.emplace_back(line);
        });
    }
};

// The long side of the loop runs along z = -20 towards +x.
const std::vector<Vec3> kLoop = {{-40, 0, -20}, {-20, 0, -20}, {40, 0, -20}, {40, 0, 20}, {-40, 0, 20}};

// Front starts at x = -20 and Back at x = -40, both driving towards the player at x = 10. The test
// follows one full cycle: Front halts, Back queues, the player leaves, Front resumes, Back
// resumes.
TEST_F(TrafficTest, FirstCarHaltsForThePlayerTheSecondQueuesBehindAndBothDriveOnWhenHeLeaves) {
    buildGround();
    gw::Object& wpp = route(kLoop);
    NavMeshTrafficAI& front = car("Front", &wpp, 1);
    NavMeshTrafficAI& back = car("Back", &wpp, 0);
    gw::Object& player = person("Player", "Player", {10, 0, -20});
    recordTrace();
    stepFrames(1);
    ASSERT_EQ(front.waypoints.size(), kLoop.size());
    // A car heads for the waypoint after the one it spawned at: 1 leads to 2, and 0 leads to 1.
    EXPECT_EQ(front.nextWayPointIndex, 2);
    EXPECT_EQ(back.nextWayPointIndex, 1);
    EXPECT_TRUE(wheelsEnabled(front));

    ASSERT_TRUE(stepUntil(10, [&] { return front.halted(); })) << front.transform().position().x;
    // The shared flag says that a person holds some car. It is what lets Back halt for another car
    // further down; without it cars ignore each other, as WhoHaltsACar shows.
    EXPECT_TRUE(NavMeshTrafficAI::stopedByCharacter());
    EXPECT_FALSE(front.navAgent()->isEnabled());
    EXPECT_FALSE(wheelsEnabled(front));
    const Vec3 heldAt = front.transform().position();
    // The volume ends 7 m ahead of the car's centre and the player's capsule begins at x = 9.6, so
    // the first contact comes at about x = 2.6, well short of him.
    EXPECT_LT(heldAt.x, 10.0f);

    ASSERT_TRUE(stepUntil(10, [&] { return back.halted(); })) << back.transform().position().x;
    // Front's tail is near x = 1, so Back's volume reaches it when Back is around x = -6, well
    // past waypoint 1 at x = -20.
    EXPECT_EQ(back.nextWayPointIndex, 2) << "it passed waypoint 1 before queueing";
    EXPECT_FALSE(wheelsEnabled(back));
    EXPECT_LT(back.transform().position().x, heldAt.x);
    stepSeconds(1);
    EXPECT_TRUE(front.halted());
    EXPECT_TRUE(back.halted());
    EXPECT_LT(gw::distance(front.transform().position(), heldAt), 0.01f) << "a halted car does not creep";

    std::string line, error;
    ASSERT_TRUE(carsCommand({}, line, error));
    // The whole reply is compared, so the order of the cars and of the keys inside each entry is
    // part of what is checked.
    EXPECT_EQ(line,
              R"({"cars":[{"agentEnabled":false,"halted":true,"name":"Front","nextWayPointIndex":2,)"
              R"("slowed":false},{"agentEnabled":false,"halted":true,"name":"Back","nextWayPointIndex":2,)"
              R"("slowed":false}]})");

    player.transform().setPosition({0, 0, 0}); // off the road, inside the loop
    // Long enough for the physics to notice that the player has left Front's volume, yet too short
    // for Front to drive out of Back's.
    stepFrames(2);
    EXPECT_FALSE(front.halted());
    EXPECT_TRUE(front.navAgent()->isEnabled());
    EXPECT_TRUE(wheelsEnabled(front));
    EXPECT_EQ(front.nextWayPointIndex, 2) << "it resumes towards the same waypoint";
    EXPECT_FALSE(NavMeshTrafficAI::stopedByCharacter());
    EXPECT_TRUE(back.halted()) << "the car behind waits until the one ahead has pulled away";

    ASSERT_TRUE(stepUntil(5, [&] { return !back.halted(); }));
    EXPECT_TRUE(wheelsEnabled(back));
    // Both cars have to round the corners at waypoints 2 and 3. That is some 80 m at 10 m/s, so 15
    // s leaves room to spare.
    ASSERT_TRUE(stepUntil(15, [&] { return front.nextWayPointIndex == 4 && back.nextWayPointIndex == 4; }));

    // The exact count matters as much as the order: a car that halted again on the way round, or
    // flickered between the two states, would add lines.
    const std::vector<std::string> expectOrder = {"car halted", "car halted", "car resumed", "car resumed"};
    ASSERT_EQ(trace.size(), expectOrder.size());
    for (std::size_t i = 0; i < trace.size(); ++i)
        EXPECT_NE(trace[i].find("\"event\":\"" + expectOrder[i] + "\""), std::string::npos) << trace[i];
    // These fragments span neighbouring fields, so the field order counts too. In a "car resumed"
    // line, "by" names the one who left or pulled away.
    EXPECT_NE(trace[0].find(R"("car":"Front","by":"Player","nextWayPointIndex":2)"), std::string::npos);
    EXPECT_NE(trace[1].find(R"("car":"Back","by":"Front")"), std::string::npos);
    EXPECT_NE(trace[2].find(R"("car":"Front","by":"Player")"), std::string::npos);
    EXPECT_NE(trace[3].find(R"("car":"Back","by":"Front")"), std::string::npos);
}

// A car keeps no count of the people in its volume. The first to leave releases it, and the one
// still inside halts it again on a following physics step.
TEST_F(TrafficTest, WithTwoPeopleInTheVolumeOneLeavingStartsTheCarAndTheOtherHaltsItAgain) {
    buildGround();
    gw::Object& wpp = route(kLoop);
    NavMeshTrafficAI& ai = car("Car", &wpp, 1);
    stepFrames(1);
    // Taken from the car after its first frame, when it stands at its spawn waypoint and faces
    // along the route; 4.5 m ahead is the centre of the volume.
    const Vec3 ahead = ai.transform().position() + ai.transform().forward() * 4.5f;
    gw::Object& enemy = person("Soldier", "Enemy", ahead);
    person("Friend", "CompanionAI", ahead + Vec3{0.5f, 0, 0});
    stepFrames(4);
    ASSERT_TRUE(ai.halted());
    // Recording starts only after the first halt, so the trace holds just the release and the
    // second halt.
    recordTrace();

    // The car is near (-20, 0, -20), so the origin is far outside its volume.
    enemy.transform().setPosition({0, 0, 0});
    stepFrames(4);
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_NE(trace[0].find(R"("event":"car resumed")"), std::string::npos) << trace[0];
    EXPECT_NE(trace[0].find(R"("by":"Soldier")"), std::string::npos) << trace[0];
    EXPECT_NE(trace[1].find(R"("event":"car halted")"), std::string::npos) << trace[1];
    EXPECT_NE(trace[1].find(R"("by":"Friend")"), std::string::npos) << trace[1];
    EXPECT_TRUE(ai.halted());
    EXPECT_TRUE(NavMeshTrafficAI::stopedByCharacter());
}

TEST_F(TrafficTest, WhoHaltsACar) {
    struct Case {
        const char* carTag;
        const char* bodyTag;
        bool someCarHeld; // another car is held by a person meanwhile
        bool halts;
    };
    // Three rules are covered. A "Traffic" car halts for the tags Player, Enemy and CompanionAI;
    // it halts for another "Traffic" body only while a person holds some car; and a car tagged
    // "enemycar" halts for nobody.
    const Case cases[] = {
        {"Traffic", "Player", false, true},      {"Traffic", "Enemy", false, true},
        {"Traffic", "CompanionAI", false, true}, {"Traffic", "Traffic", false, false},
        {"Traffic", "Traffic", true, true},      {"Traffic", "Untagged", true, false},
        {"enemycar", "Player", false, false},    {"enemycar", "Traffic", true, false},
    };
    buildGround();
    gw::Object& wpp = route(kLoop);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.carTag) + " with " + c.bodyTag + (c.someCarHeld ? ", a car held" : ""));
        NavMeshTrafficAI& ai = car("Car", &wpp, 1, c.carTag, 0);
        // Waypoint 3 is at (40, 0, 20) and the tested car stands at (-20, 0, -20), so neither is
        // in the other's volume and they affect each other through the shared flag alone. Speed 0
        // keeps both in place.
        NavMeshTrafficAI& other = car("Held", &wpp, 3, "Traffic", 0);
        stepFrames(1);
        if (c.someCarHeld) {
            person("Walker", "Player", other.transform().position() + other.transform().forward() * 4.5f);
            stepFrames(4); // two physics steps: the enter, then a stay
            ASSERT_TRUE(other.halted());
        }
        gw::Object& body =
            person("Body", c.bodyTag, ai.transform().position() + ai.transform().forward() * 4.5f);
        stepFrames(4); // two physics steps: the enter, then a stay
        EXPECT_EQ(ai.halted(), c.halts);
        EXPECT_EQ(ai.navAgent()->isEnabled(), !c.halts);
        // The flag belongs to all cars together, so the held neighbour keeps it true even in cases
        // where the tested car does not halt.
        EXPECT_EQ(NavMeshTrafficAI::stopedByCharacter(),
                  c.someCarHeld || (c.halts && c.bodyTag != std::string("Traffic")));
        // Clean up: everything leaves and is gone before the next case.
        for (gw::Object* o : {&ai.object(), &other.object(), &body})
            engine.destroy(*o);
        // Walker exists only in the cases with a held car, hence the lookup by name.
        if (gw::Object* walker = engine.find("Walker")) engine.destroy(*walker);
        stepFrames(1);
        // The flag outlives the cars. If it stayed set after they were destroyed, the next case's
        // "Traffic" body would halt a car that should ignore it.
        EXPECT_FALSE(NavMeshTrafficAI::stopedByCharacter());
    }
}

TEST_F(TrafficTest, AdvancesAtExactlyThreeMetresAndWrapsOneFrameAfterTheLastWaypoint) {
    buildGround();
    gw::Object& wpp = route({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}});
    NavMeshTrafficAI& ai = car("Car", &wpp, 0);
    stepFrames(1);
    ASSERT_EQ(ai.nextWayPointIndex, 1);
    gw::NavAgent& agent = *ai.navAgent();
    // With the agent off nothing else moves the car, while the waypoint check goes on running on
    // the position set by hand.
    agent.setEnabled(false); // the car stays where it is put

    // The larger gap comes first because the index does not go back. At x = 6.99 the car is 3.01 m
    // from waypoint 1 and stays on it; at x = 7 the gap is exactly 3 m and the index becomes 2, so
    // the limit is inclusive.
    for (float gap : {3.01f, 3.0f}) {
        ai.transform().setPosition({10 - gap, 0, -10});
        stepFrames(1);
        EXPECT_EQ(ai.nextWayPointIndex, gap <= 3.0f ? 2 : 1) << gap;
    }
    // Again exactly 3 m, now from the last waypoint at (10, 0, 10). The index becomes 3, equal to
    // the number of waypoints, and anyone reading it in that frame must not use it to look up a
    // waypoint.
    ai.transform().setPosition({10, 0, 7});
    stepFrames(1);
    EXPECT_EQ(ai.nextWayPointIndex, 3) << "past the end for one frame";
    stepFrames(1);
    EXPECT_EQ(ai.nextWayPointIndex, 0);

    // On the mesh again: it now heads for the first waypoint.
    agent.setEnabled(true);
    agent.warp({10, 0, 10});
    stepFrames(1);
    ASSERT_EQ(ai.nextWayPointIndex, 0);
    // The car stands on waypoint 2, so setting the index by hand makes it advance at once. That
    // repeats the wrap with the agent on, where the new destination can be checked as well.
    ai.nextWayPointIndex = 2;
    stepFrames(1);
    EXPECT_EQ(ai.nextWayPointIndex, 3);
    stepFrames(1);
    EXPECT_EQ(ai.nextWayPointIndex, 0);
    EXPECT_LT(gw::distance(agent.destination(), {-10, 0, -10}), 0.3f);
}

TEST_F(TrafficTest, ABadRouteLogsAndLeavesTheCarParked) {
    struct Case {
        const char* name;
        int children; // -1: no route object
        int spawnIndex;
        const char* message;
    };
    // Valid indexes for three waypoints are 0 to 2, so 3 and -1 test both sides just outside the
    // range.
    const Case cases[] = {
        {"no route", -1, 0, "its route (wpp) is not set"},
        {"empty route", 0, 0, "its route has no waypoints"},
        {"past the end", 3, 3, "spawnIndex 3 is outside its route of 3 waypoints"},
        {"negative", 3, -1, "spawnIndex -1 is outside its route of 3 waypoints"},
    };
    buildGround();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gw::Object* wpp = nullptr;
        if (c.children >= 0)
            wpp = &route(std::vector<Vec3>(static_cast<std::size_t>(c.children), Vec3{20, 0, 20}));
        NavMeshTrafficAI& ai = car("Car", wpp, c.spawnIndex, "Traffic", 10, {-5, 0, -5});
        // 4.5 m in front of the parked car, in the middle of its volume, where a car with a good
        // route would halt.
        gw::Object& player = person("Player", "Player", {-5, 0, -0.5f});
        // Drops what earlier cases logged, so the expected message has to come from this car.
        log.clear();
        stepFrames(3);
        EXPECT_TRUE(
            log.contains("NavMeshTrafficAI on 'Car': " + std::string(c.message) + "; the car stays parked"))
            << log.dump();
        EXPECT_FALSE(ai.halted());
        EXPECT_FALSE(NavMeshTrafficAI::stopedByCharacter()) << "a parked car ignores its volume";
        EXPECT_LT(gw::distance(ai.transform().position(), {-5, 0, -5}), 0.5f);
        // The player is moved out and a frame stepped before either object is destroyed, so he
        // leaves the volume while both still exist.
        player.transform().setPosition({30, 0, 30});
        stepFrames(1);
        engine.destroy(ai.object());
        engine.destroy(player);
        if (wpp) engine.destroy(*wpp);
        stepFrames(1);
    }
}

TEST_F(TrafficTest, AWheelSpinsAboutItsOwnXAxisWithGameTimeWhileFramesAreDrawn) {
    gw::RenderSystem& render = engine.system<gw::RenderSystem>();
    gw::Object& wheel = create("Wheel");
    wheel.transform().setRotation(gw::Quat::euler(0, 90, 0));
    wheel.addComponent<WheelRotation>();
    stepFrames(1, 0.02f);
    // The first step adds the rotation's x component (0 for a pure yaw) to 500 deg/s x 0.02 s.
    const gw::Quat expected = gw::Quat::euler(0, 90, 0) * gw::Quat::euler(10, 0, 0);
    EXPECT_LT(gw::angleBetween(wheel.transform().rotation(), expected), 0.01f);
    // Later steps add the x component of the world rotation quaternion as well.
    const gw::Quat q = wheel.transform().rotation();
    // The first step left x = cos 45° · sin 5° ≈ 0.062 in the quaternion, so this step turns the
    // wheel by about 10.06° instead of 10°. That is why the rotation is captured before each step
    // and used in the expected value.
    stepFrames(1, 0.02f);
    EXPECT_LT(gw::angleBetween(wheel.transform().rotation(), q * gw::Quat::euler(q.x + 10, 0, 0)), 0.01f);
    // A run that draws nothing (headless) leaves the wheel as it is; drawn again, it spins on.
    render.setRecordWithoutBackend(false);
    const gw::Quat still = wheel.transform().rotation();
    stepFrames(3, 0.02f);
    EXPECT_EQ(wheel.transform().rotation(), still);
    render.setRecordWithoutBackend(true);
    // The three undrawn frames (0.06 s, or 30° of spin) are not made up for: the first drawn frame
    // adds only its own 10° plus the x component.
    stepFrames(1, 0.02f);
    EXPECT_LT(gw::angleBetween(wheel.transform().rotation(), still * gw::Quat::euler(still.x + 10, 0, 0)),
              0.01f);
}

// On a car the crowd moves at its low rate (nobody watches from near), the wheels spin when the car
// moves, by all the time since; at full rate on every frame.
TEST_F(TrafficTest, AWheelSpinsWhenItsCarMoves) {
    buildGround();
    gw::Object& wpp = route(kLoop);
    gw::Object& eye = create("Eye");
    eye.transform().setPosition({0, 1.6f, 400}); // facing away, far off
    auto& focus = eye.addComponent<gw::NavFocus>();
    for (const bool lowRate : {false, true}) {
        SCOPED_TRACE(lowRate ? "low rate" : "full rate");
        // With the focus off nobody counts as watching and the crowd moves at full rate; a focus
        // that is on but 400 m away puts the car at the low rate.
        focus.setEnabled(lowRate);
        NavMeshTrafficAI& ai = car("Car", &wpp, 1);
        const gw::Transform& wheel = ai.transform().child(0);
        stepFrames(2 * gw::NavCrowd::lowRateStride); // driving, at its rate from its first turn
        int spins = 0, moves = 0;
        for (int frame = 0; frame < 4 * gw::NavCrowd::lowRateStride; ++frame) {
            // The local rotation is compared, because the world rotation would also change
            // whenever the car itself turns.
            const gw::Quat turned = wheel.localRotation();
            const Vec3 at = ai.transform().position();
            stepFrames(1);
            spins += wheel.localRotation() != turned;
            moves += ai.transform().position() != at;
        }
        // The window is four strides long, so a low-rate car moves four times in it and a
        // full-rate car on each frame.
        EXPECT_EQ(spins, lowRate ? 4 : 4 * gw::NavCrowd::lowRateStride);
        EXPECT_EQ(moves, spins);
        engine.destroy(ai.object());
        stepFrames(1);
    }
}

// The lookout on a car driving the loop's long side (+x along z = -20, 10 m/s): a civilian (whom the
// trigger volume ignores) walks from `from` at `walk` m/s. The car must never touch her, slowing only
// when she is in its path (ahead of its bumper) or walking into it, and it drives on once she is out of
// it; an "enemycar"
// stops for nobody (and drives through her).
TEST_F(TrafficTest, TheLookoutSlowsAndStopsForSomeoneInOrSteppingIntoThePathOnly) {
    struct Case {
        const char* what;
        const char* tag;
        Vec3 from, walk;
        bool slows, stops, runsHerDown;
    };
    // In the walking-across case the car would reach x = -8 after about 1.5 s, when she has
    // covered some 2 m of the 3.5 m to the middle of the lane. She is then at the edge of its
    // path, so the car has to react before she is in front of it.
    const Case cases[] = {
        {"standing in the path", "Traffic", {10, 0, -20}, {}, true, true, false},
        {"beside the path, walking across it", "Traffic", {-8, 0, -23.5f}, {0, 0, 1.4f}, true, true, false},
        {"beside the path, walking along it", "Traffic", {5, 0, -23.5f}, {1.4f, 0, 0}, false, false, false},
        {"beside the path, standing", "Traffic", {5, 0, -23}, {}, false, false, false},
        {"beside its flank as it drives off", "Traffic", {-21.5f, 0, -18.5f}, {}, false, false, false},
        {"standing in the path of an enemycar", "enemycar", {10, 0, -20}, {}, false, false, true},
    };
    buildGround();
    gw::Object& wpp = route(kLoop);
    // Far from everyone's sight the car moves at the crowd's low rate, and looks out before its turns only.
    gw::Object& eye = create("Eye");
    eye.transform().setPosition({0, 1.6f, 400}); // facing away, far off
    auto& focus = eye.addComponent<gw::NavFocus>();
    for (const bool lowRate : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (lowRate ? ", low rate" : ""));
            focus.setEnabled(lowRate);
            NavMeshTrafficAI& ai = car("Car", &wpp, 1, c.tag);
            auto& lookout = ai.object().addComponent<TrafficLookout>();
            gw::Object& civilian = person("Civilian", "Untagged", c.from);
            civilian.setLayer(gw::kNpcLayer);
            float slowest = INFINITY;
            bool touched = false, stoppedShort = false;
            int moves = 0;
            for (int frame = 0; frame < 60 * 5; ++frame) {
                const Vec3 before = ai.transform().position();
                stepFrames(1);
                moves += ai.transform().position() != before;
                // She is moved by hand after each frame, so her path is the same whatever the car
                // does.
                civilian.transform().setPosition(civilian.transform().position() + c.walk * (1.0f / 60));
                const gw::Transform& t = ai.transform();
                const Vec3 from = civilian.transform().position() - t.position();
                const float ahead = gw::dot(from, t.forward()), side = gw::dot(from, t.right());
                // Her offset is measured along the car's own axes and tested against its half
                // sizes widened by her 0.4 m radius. The result is kept, so a single frame of
                // contact counts.
                touched |= std::fabs(side) < lookout.halfWidth + 0.4f &&
                           std::fabs(ahead) < lookout.halfLength + 0.4f;
                // The first 30 frames are the half second the car needs to get up to speed;
                // counted in, they would look like slowing down.
                if (frame > 30) {
                    const float speed = ai.navAgent()->velocity().length();
                    slowest = std::min(slowest, speed);
                    // A stop counts only while she is ahead, with more than 0.5 m left between the
                    // bumper and her capsule.
                    stoppedShort |= speed < 0.05f && ahead > lookout.halfLength + 0.4f + 0.5f;
                }
            }
            EXPECT_EQ(touched, c.runsHerDown);
            EXPECT_EQ(slowest < 0.7f * 10, c.slows) << slowest;
            EXPECT_EQ(stoppedShort, c.stops);
            std::string line, error;
            ASSERT_TRUE(carsCommand({}, line, error));
            // After 5 s the woman walking across has covered 7 m and is 3.5 m beyond the middle of
            // the lane, so only someone standing in the path still slows the car. One car exists
            // at a time, so any "slowed":true in the reply is this car's.
            const bool stillInThePath = c.stops && c.walk.length() == 0;
            EXPECT_EQ(line.find(R"("slowed":true)") != std::string::npos, stillInThePath) << line;
            if (c.stops) { // she is off the road: the car drives on at its own speed
                civilian.transform().setPosition({10, 0, -30});
                EXPECT_TRUE(stepUntil(5, [&] { return ai.navAgent()->velocity().length() > 9; }));
            }
            if (lowRate) {
                // 300 frames were stepped, so the car must have moved in fewer than 75 of them.
                EXPECT_LT(moves, 60 * 5 / 4) << "moved at the low rate";
            }
            engine.destroy(ai.object());
            engine.destroy(civilian);
            stepFrames(1);
        }
}

} // namespace
