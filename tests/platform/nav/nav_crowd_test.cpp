#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/nav_test_scene.h"

namespace gw {
namespace {

constexpr float step = 0.02f;

class NavCrowdTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { mesh = NavMeshBuilder().build(test::buildingScene(true)).release(); }
    static void TearDownTestSuite() {
        delete mesh;
        mesh = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(mesh);
        crowd = std::make_unique<NavCrowd>(*mesh, 16);
    }
    // Steps until `done` or `seconds` pass; returns the seconds taken (or `seconds` + 1 if never).
    template <class Done> float run(float seconds, Done done) {
        for (float t = 0; t < seconds; t += step) {
            if (done()) return t;
            crowd->update(step);
        }
        return done() ? seconds : seconds + 1;
    }
    static bool insideBuilding(Vec3 p) { return std::abs(p.x) < 5 && std::abs(p.z) < 5 && p.y < 3.5f; }

    static NavMesh* mesh;
    std::unique_ptr<NavCrowd> crowd;
};
NavMesh* NavCrowdTest::mesh = nullptr;

// What an agent does on its way holds whether the crowd steers it or it keeps to its path on its own.
class NavCrowdWalkTest : public NavCrowdTest, public ::testing::WithParamInterface<bool> {
  protected:
    static bool keeps() { return GetParam(); }
    static NavAgentParams walker(NavAgentParams params = {}) {
        params.keepsToPath = keeps();
        return params;
    }
};
INSTANTIATE_TEST_SUITE_P(Ways, NavCrowdWalkTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KeepsToPath" : "Steered"; });

TEST_P(NavCrowdWalkTest, AgentWalksAroundTheBuildingToItsDestination) {
    const int id = crowd->addAgent({-15, 0, 0}, walker());
    ASSERT_TRUE(crowd->isOnMesh(id));
    ASSERT_TRUE(crowd->setDestination(id, {-2, 0, 15}));
    EXPECT_EQ(crowd->pathPending(id), !keeps()) << "a path keeper's path is found at once";
    bool enteredBuilding = false;
    bool sawPath = false;
    const float taken = run(30, [&] {
        enteredBuilding |= insideBuilding(crowd->position(id));
        sawPath |= crowd->hasPath(id);
        return sawPath && !crowd->hasPath(id);
    });
    EXPECT_LT(taken, 30) << "never arrived";
    EXPECT_FALSE(enteredBuilding);
    EXPECT_LT(distance(crowd->position(id), {-2, 0, 15}), 0.3f);
    EXPECT_TRUE(crowd->hasDestination(id));

    // The roof, by the ramp.
    ASSERT_TRUE(crowd->setDestination(id, {0, 4.1f, 0}));
    EXPECT_LT(run(60, [&] { return crowd->position(id).y > 3.9f && !crowd->hasPath(id); }), 60);
    EXPECT_LT(distance(crowd->position(id), crowd->destination(id)), 0.3f);
}

// A standing agent (no destination, arrived, or stopped) leaves the crowd's fine steering to the ones
// walking: they must still get round it, and it must not be pushed far out of its place.
TEST_P(NavCrowdWalkTest, WalkersGetRoundOneStandingInTheirWay) {
    for (const char* how : {"without a destination", "arrived", "stopped"}) {
        SCOPED_TRACE(how);
        crowd = std::make_unique<NavCrowd>(*mesh, 16);
        const Vec3 post{0, 0, -12};
        const int standing =
            crowd->addAgent(std::string_view(how) == "arrived" ? Vec3{-3, 0, -12} : post, walker());
        if (std::string_view(how) == "arrived") {
            ASSERT_TRUE(crowd->setDestination(standing, post));
            ASSERT_LT(run(10, [&] { return !crowd->hasPath(standing) && !crowd->pathPending(standing); }),
                      10);
        }
        if (std::string_view(how) == "stopped") {
            ASSERT_TRUE(crowd->setDestination(standing, {15, 0, -12}));
            crowd->setStopped(standing, true);
        }
        const Vec3 before = crowd->position(standing);
        const int walking = crowd->addAgent({-15, 0, -12}, walker());
        ASSERT_TRUE(crowd->setDestination(walking, {15, 0, -12}));
        EXPECT_LT(run(30, [&] { return distance(crowd->position(walking), {15, 0, -12}) < 0.3f; }), 30);
        EXPECT_LT(distance(crowd->position(standing), before), 1.5f);
    }
}

// The avoided body (the player) stands in a street. A walker heading straight through it passes round
// it, clear of both radii. One that does not avoid others walks straight up to a spot just short of it
// (a follower closing on the player: the steering would hold it back there), and heading through the
// body it is still kept out of it by the crowd's collisions. (An agent before them has left, so the
// crowd's pool has a gap before them; and again in a crowd large enough to find neighbours by a grid,
// the others standing far off.)
TEST_P(NavCrowdWalkTest, WalkersPassRoundTheAvoidedBodyOrCloseOnItWhenTheyDoNotAvoid) {
    const Vec3 body{0, 0, -12};
    struct Case {
        const char* what;
        bool avoids;
        Vec3 destination;
        bool arrives;
        float clearance; // closest the walker's centre may come to the body's
        int bystanders;
    };
    for (const Case& c :
         {Case{"avoids, through", true, {15, 0, -12}, true, 0.5f + 0.4f - 0.1f, 0},
          Case{"does not avoid, short of it", false, {-1.2f, 0, -12}, true, 1.2f - 0.3f, 0},
          Case{"does not avoid, through", false, {15, 0, -12}, false, 0.5f + 0.4f - 0.2f, 0},
          Case{"avoids, through, in a large crowd", true, {15, 0, -12}, true, 0.5f + 0.4f - 0.1f, 40},
          Case{"does not avoid, through, in a large crowd",
               false,
               {15, 0, -12},
               false,
               0.5f + 0.4f - 0.2f,
               40}}) {
        SCOPED_TRACE(c.what);
        crowd = std::make_unique<NavCrowd>(*mesh, 64);
        const int gone = crowd->addAgent({15, 0, 15}, {});
        for (int i = 0; i < c.bystanders; ++i)
            crowd->addAgent(
                {-14 + 0.9f * static_cast<float>(i % 20), 0, 14 + 0.9f * static_cast<float>(i / 20)}, {});
        NavAgentParams params = walker();
        params.avoidsOthers = c.avoids;
        const int walking = crowd->addAgent({-15, 0, -12}, params);
        crowd->setAvoidedBody(body, 0.4f, {});
        crowd->removeAgent(gone);
        ASSERT_TRUE(crowd->setDestination(walking, c.destination));
        float closest = 100;
        const float taken = run(30, [&] {
            crowd->setAvoidedBody(body, 0.4f, {});
            const Vec3 p = crowd->position(walking);
            closest = std::min(closest, distance(Vec3{p.x, 0, p.z}, body));
            return distance(p, c.destination) < 0.3f;
        });
        EXPECT_EQ(taken < 30, c.arrives);
        EXPECT_GT(closest, c.clearance) << "walked into the body";
    }
}

// A low-rate agent moves on one update in lowRateStride by the time since its last step: it keeps pace with a
// full-rate twin walking a parallel street, and back at full rate it moves every update again.
TEST_P(NavCrowdWalkTest, LowRateAgentsStepOnTheirTurnAndKeepTime) {
    const int full = crowd->addAgent({-15, 0, -12}, walker());
    const int low = crowd->addAgent({-15, 0, 12}, walker());
    ASSERT_TRUE(crowd->setDestination(full, {15, 0, -12}));
    ASSERT_TRUE(crowd->setDestination(low, {15, 0, 12}));
    crowd->setLowRate(low, true);
    int moves = 0, updates = 0;
    for (; updates < 60; ++updates) { // the switch waits for the agent's turn (within a stride)
        const Vec3 before = crowd->position(low);
        crowd->update(step);
        if (crowd->isLowRate(low))
            moves += crowd->position(low) != before;
        else
            EXPECT_NE(crowd->position(low), before) << "full rate until the switch, update " << updates;
    }
    EXPECT_TRUE(crowd->isLowRate(low));
    EXPECT_NEAR(moves, 60 / NavCrowd::lowRateStride, 1) << "one update in a stride once switched";
    EXPECT_NEAR(crowd->position(low).x, crowd->position(full).x, 0.2f);
    const float arrived = run(30, [&] { return !crowd->hasPath(full) && !crowd->hasPath(low); });
    EXPECT_LT(arrived, 30);
    EXPECT_LT(distance(crowd->position(low), {15, 0, 12}), 0.4f);

    crowd->setLowRate(low, false);
    ASSERT_TRUE(crowd->setDestination(low, {-15, 0, 12}));
    run(NavCrowd::lowRateStride * step, [] { return false; });
    EXPECT_FALSE(crowd->isLowRate(low));
    for (int i = 0; i < 8; ++i) {
        const Vec3 before = crowd->position(low);
        crowd->update(step);
        EXPECT_NE(crowd->position(low), before) << i;
    }
}

// A route of waypoints, as a traffic car drives it: each next one is given once the agent is within 3 m
// of the last, while it is still braking for it. At either rate the new destination holds and the agent
// drives the whole route (a low-rate agent that sat the path's arrival out must not arrive on corners
// left over from its old path).
TEST_P(NavCrowdWalkTest, ANewDestinationGivenWhileBrakingForTheOldOneHoldsAtEitherRate) {
    const Vec3 route[] = {{-15, 0, -12}, {15, 0, -12}, {15, 0, 12}, {-15, 0, 12}};
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low ? "low rate" : "full rate");
        crowd = std::make_unique<NavCrowd>(*mesh, 16);
        NavAgentParams car = walker();
        car.radius = 1.2f;
        car.speed = 7;
        car.acceleration = 6;
        car.stoppingDistance = 0.5f;
        const int id = crowd->addAgent(route[0], car);
        crowd->setLowRate(id, low);
        std::size_t next = 1;
        ASSERT_TRUE(crowd->setDestination(id, route[next]));
        EXPECT_LT(run(40,
                      [&] {
                          if (distance(crowd->position(id), route[next]) > 3) return false;
                          if (++next == std::size(route)) return true;
                          EXPECT_TRUE(crowd->setDestination(id, route[next]));
                          return false;
                      }),
                  40)
            << "stuck on the way to waypoint " << next << " at " << crowd->position(id).x << ", "
            << crowd->position(id).z;
    }
}

// Walkers meeting head-on, at the low rate or not, still steer round each other and get through; so do
// a path keeper and an agent the crowd steers.
TEST_P(NavCrowdWalkTest, HeadOnWalkersPassWhateverTheirRate) {
    struct Case {
        const char* what;
        bool lowA, lowB;
        bool sameWay; // b walks as a does
    };
    for (const Case& c : {Case{"both full", false, false, true}, Case{"both low", true, true, true},
                          Case{"one low", true, false, true}, Case{"the other way", false, false, false},
                          Case{"the other way, one low", false, true, false}}) {
        SCOPED_TRACE(c.what);
        crowd = std::make_unique<NavCrowd>(*mesh, 16);
        NavAgentParams other;
        other.keepsToPath = c.sameWay == keeps();
        const int a = crowd->addAgent({-15, 0, -12}, walker());
        const int b = crowd->addAgent({15, 0, -12}, other);
        ASSERT_TRUE(crowd->setDestination(a, {15, 0, -12}));
        ASSERT_TRUE(crowd->setDestination(b, {-15, 0, -12}));
        crowd->setLowRate(a, c.lowA);
        crowd->setLowRate(b, c.lowB);
        float closest = 100;
        const float taken = run(30, [&] {
            closest = std::min(closest, distance(crowd->position(a), crowd->position(b)));
            return distance(crowd->position(a), {15, 0, -12}) < 0.4f &&
                   distance(crowd->position(b), {-15, 0, -12}) < 0.4f;
        });
        EXPECT_LT(taken, 30) << "deadlocked at " << crowd->position(a).x << " / " << crowd->position(b).x;
        EXPECT_GT(closest, 0.6f) << "walked through each other";
    }
}

TEST_P(NavCrowdWalkTest, StopBrakesAndKeepsTheDestinationResumeArrives) {
    NavAgentParams params = walker();
    params.speed = 4;
    params.acceleration = 8;
    const int id = crowd->addAgent({-15, 0, -15}, params);
    ASSERT_TRUE(crowd->setDestination(id, {15, 0, 15}));
    run(1.5f, [] { return false; });
    EXPECT_NEAR(crowd->velocity(id).length(), 4, 0.5f);

    crowd->setStopped(id, true);
    EXPECT_TRUE(crowd->isStopped(id));
    run(0.8f, [] { return false; }); // braking from 4 m/s at 8 m/s^2 takes 0.5 s
    const Vec3 halted = crowd->position(id);
    run(1, [] { return false; });
    EXPECT_LT(distance(crowd->position(id), halted), 0.01f);
    EXPECT_LT(crowd->velocity(id).length(), 0.01f);
    EXPECT_FALSE(crowd->hasPath(id));
    EXPECT_TRUE(crowd->hasDestination(id));

    // A destination set while stopped is kept but not walked to.
    ASSERT_TRUE(crowd->setDestination(id, {15, 0, -15}));
    run(1, [] { return false; });
    EXPECT_LT(distance(crowd->position(id), halted), 0.01f);

    crowd->setStopped(id, false);
    EXPECT_LT(run(30, [&] { return distance(crowd->position(id), {15, 0, -15}) < 0.3f; }), 30);
}

// A patrol asks for its waypoint again and again on the way: the path found for it is kept (the crowd
// does not search anew, so its own agents do not go back to waiting for one). Asked again once it has
// arrived, or asked for somewhere else, it sets out afresh.
TEST_P(NavCrowdWalkTest, TheDestinationAskedAgainOnTheWayKeepsItsPath) {
    const int id = crowd->addAgent({-15, 0, -12}, walker());
    const Vec3 there{15, 0, -12}, after{15, 0, 12};
    ASSERT_TRUE(crowd->setDestination(id, there));
    run(1, [] { return false; });
    ASSERT_TRUE(crowd->hasPath(id));
    const Vec3 from = crowd->position(id);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(crowd->setDestination(id, there));
        EXPECT_TRUE(crowd->hasPath(id));
        EXPECT_FALSE(crowd->pathPending(id));
        run(0.3f, [] { return false; });
    }
    EXPECT_GT(distance(crowd->position(id), from), 3) << "walks on meanwhile";

    ASSERT_TRUE(crowd->setDestination(id, after));
    EXPECT_EQ(crowd->pathPending(id), !keeps()) << "somewhere else is searched for";
    bool sawPath = false;
    EXPECT_LT(run(30,
                  [&] {
                      sawPath |= crowd->hasPath(id);
                      return sawPath && !crowd->hasPath(id);
                  }),
              30);
    EXPECT_LT(distance(crowd->position(id), after), 0.3f);
    ASSERT_TRUE(crowd->setDestination(id, after));
    EXPECT_TRUE(crowd->hasPath(id) || crowd->pathPending(id)) << "arrived, it sets out again";
}

TEST_P(NavCrowdWalkTest, RemainingDistanceFollowsThePathAndStopsShort) {
    NavAgentParams params = walker();
    params.stoppingDistance = 2;
    const int id = crowd->addAgent({0, 0, -12}, params);
    const Vec3 goal{0, 0, 12};
    EXPECT_EQ(crowd->remainingDistance(id), 0) << "no destination yet";
    ASSERT_TRUE(crowd->setDestination(id, goal));
    if (!keeps()) {
        EXPECT_NEAR(crowd->remainingDistance(id), 24, 0.3f) << "straight while the path is pending";
    }
    run(1, [&] { return crowd->hasPath(id); });
    ASSERT_TRUE(crowd->hasPath(id));
    const float aroundBuilding = crowd->remainingDistance(id);
    EXPECT_GT(aroundBuilding, 24.5f) << "the path goes round the building";
    EXPECT_LT(aroundBuilding, 30);
    run(2, [] { return false; });
    EXPECT_LT(crowd->remainingDistance(id), aroundBuilding - 4);

    EXPECT_LT(run(30, [&] { return !crowd->hasPath(id); }), 30);
    run(2, [] { return false; });
    const float left = crowd->remainingDistance(id);
    EXPECT_GT(left, 1.7f) << "brakes early enough to stop at the stopping distance";
    EXPECT_LE(left, 2.1f);
}

TEST_F(NavCrowdTest, AgentOffTheMeshSaysSoAndNeverMoves) {
    const Vec3 far{200, 0, 200};
    const int id = crowd->addAgent(far, {});
    ASSERT_GE(id, 0);
    EXPECT_FALSE(crowd->isOnMesh(id));
    EXPECT_FALSE(crowd->setDestination(id, {0, 0, 20}));
    EXPECT_FALSE(crowd->hasDestination(id));
    EXPECT_FALSE(crowd->hasPath(id));
    EXPECT_FALSE(crowd->pathPending(id));
    crowd->setStopped(id, true);
    crowd->setStopped(id, false);
    run(1, [] { return false; });
    EXPECT_EQ(crowd->position(id), far);

    // Warped onto the mesh it works like any other agent.
    EXPECT_TRUE(crowd->warp(id, {-15, 0, -15}));
    EXPECT_TRUE(crowd->isOnMesh(id));
    EXPECT_TRUE(crowd->setDestination(id, {-15, 0, -10}));
    EXPECT_LT(run(10, [&] { return distance(crowd->position(id), {-15, 0, -10}) < 0.3f; }), 10);
    // And off it again.
    EXPECT_FALSE(crowd->warp(id, far));
    EXPECT_FALSE(crowd->isOnMesh(id));

    // A destination far from any mesh fails and keeps the old one.
    const int other = crowd->addAgent({-15, 0, 15}, {});
    ASSERT_TRUE(crowd->setDestination(other, {-10, 0, 15}));
    EXPECT_FALSE(crowd->setDestination(other, {-10, 0, 200}));
    EXPECT_EQ(crowd->destination(other).z, 15);
}

TEST_F(NavCrowdTest, DisabledAgentFreezesAndLeavesTheWayFree) {
    const int walker = crowd->addAgent({-15, 0, 12}, {});
    const int blocker = crowd->addAgent({0, 0, 12}, {});
    crowd->setEnabled(blocker, false);
    EXPECT_FALSE(crowd->isOnMesh(blocker));
    EXPECT_FALSE(crowd->setDestination(blocker, {0, 0, 20}));

    // Walking straight through the disabled agent's spot: no swerve around it.
    ASSERT_TRUE(crowd->setDestination(walker, {15, 0, 12}));
    float worstSwerve = 0;
    run(15, [&] {
        worstSwerve = std::max(worstSwerve, std::abs(crowd->position(walker).z - 12));
        return !crowd->hasPath(walker) && crowd->position(walker).x > 14;
    });
    EXPECT_GT(crowd->position(walker).x, 14);
    EXPECT_LT(worstSwerve, 0.1f);
    EXPECT_LT(distance(crowd->position(blocker), {0, 0, 12}), 0.3f);

    // Disabled mid-walk, it stays put; enabled, it walks on to the same destination.
    ASSERT_TRUE(crowd->setDestination(walker, {-15, 0, 12}));
    run(1, [] { return false; });
    crowd->setEnabled(walker, false);
    const Vec3 paused = crowd->position(walker);
    EXPECT_EQ(crowd->velocity(walker), Vec3{});
    run(1, [] { return false; });
    EXPECT_EQ(crowd->position(walker), paused);
    crowd->setEnabled(walker, true);
    EXPECT_LT(run(20, [&] { return distance(crowd->position(walker), {-15, 0, 12}) < 0.3f; }), 20);
}

TEST_F(NavCrowdTest, PoolIsSizedOnceAndIdsAreChecked) {
    for (int i = 0; i < crowd->capacity(); ++i)
        ASSERT_GE(crowd->addAgent({-20, 0, -20 + i * 1.5f}, {}), 0);
    EXPECT_EQ(crowd->addAgent({0, 0, 20}, {}), -1);
    crowd->removeAgent(3);
    EXPECT_EQ(crowd->agentCount(), crowd->capacity() - 1);
    EXPECT_EQ(crowd->addAgent({0, 0, 20}, {}), 3);
    // Unknown ids are refused, never read out of bounds.
    for (int bad : {-1, crowd->capacity(), 1 << 20}) {
        EXPECT_FALSE(crowd->setDestination(bad, {0, 0, 20}));
        EXPECT_FALSE(crowd->isOnMesh(bad));
        crowd->removeAgent(bad);
    }
}

TEST_F(NavCrowdTest, ParamsChangeAtRunTime) {
    const int id = crowd->addAgent({-15, 0, -15}, {});
    ASSERT_TRUE(crowd->setDestination(id, {15, 0, -15}));
    NavAgentParams fast = crowd->params(id);
    fast.speed = 8;
    fast.acceleration = 40;
    crowd->setParams(id, fast);
    run(1.5f, [] { return false; });
    EXPECT_NEAR(crowd->velocity(id).length(), 8, 0.5f);

    // Changing its way of walking on the way, either way, it walks on to the destination.
    for (const bool keeps : {true, false}) {
        NavAgentParams other = crowd->params(id);
        other.keepsToPath = keeps;
        crowd->setParams(id, other);
        run(0.5f, [] { return false; });
        EXPECT_TRUE(crowd->hasPath(id) || crowd->pathPending(id)) << keeps;
        EXPECT_GT(crowd->velocity(id).length(), 4) << keeps;
    }
    EXPECT_LT(run(20, [&] { return distance(crowd->position(id), {15, 0, -15}) < 0.3f; }), 20);
}

} // namespace
} // namespace gw
