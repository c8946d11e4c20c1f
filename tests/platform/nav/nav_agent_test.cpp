#include <chrono>
#include <cmath>
#include <thread>

#include "platform/math/MathUtil.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavFocus.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// The same little world as the crowd tests, made of static colliders: 60 m of ground and a building.
void buildWorld(Scene& scene) {
    auto block = [&scene](const char* name, Vec3 center, Vec3 size, NavArea area) {
        Object& o = scene.createObject(name);
        o.transform().setPosition(center);
        auto& box = o.addComponent<BoxCollider>(size);
        box.setStatic(true);
        box.setNavArea(area);
    };
    block("Ground", {0, -0.5f, 0}, {60, 1, 60}, NavArea::Walkable);
    block("Bank", {0, 2, 0}, {10, 4, 10}, NavArea::Obstacle);
    // Scenery that navigation ignores: a moving crate and an unmarked post.
    Object& crate = scene.createObject("Crate");
    crate.transform().setPosition({-10, 0.5f, 10});
    crate.addComponent<BoxCollider>(Vec3{1, 1, 1}).setNavArea(NavArea::Obstacle);
    Object& post = scene.createObject("Post");
    post.transform().setPosition({10, 1, -10});
    post.addComponent<BoxCollider>(Vec3{0.3f, 2, 0.3f}).setStatic(true);
}

class NavAgentTest : public test::EngineFixture {
  protected:
    NavAgentTest() : nav(engine.system<NavSystem>()) {}
    NavAgent& spawn(Vec3 at, float yaw = 0) {
        Object& o = create("Soldier");
        o.transform().setPosition(at);
        o.transform().setRotation(Quat::euler(0, yaw, 0));
        return o.addComponent<NavAgent>();
    }
    // Steps frames until `done` or `seconds`; true when done.
    template <class Done> bool stepUntil(float seconds, Done done) {
        for (float t = 0; t < seconds; t += 1.0f / 60) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }
    NavSystem& nav;
};

TEST_F(NavAgentTest, ObjectWalksAroundTheBuildingFacingItsWayAtTheAngularSpeed) {
    buildWorld(*scene);
    nav.rebuild();
    ASSERT_TRUE(nav.mesh());
    EXPECT_TRUE(nav.mesh()->nearestPoint({-10, 0, 10}, {0.5f, 1, 0.5f}))
        << "a moving collider is no obstacle";

    NavAgent& agent = spawn({-15, 0, 0}, -90); // facing away from the goal
    agent.setAngularSpeed(90);
    Transform& body = agent.transform();
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({15, 0, 0}));

    float lastYaw = body.eulerAngles().y;
    float worstTurn = 0;
    bool entered = false, facedTheWay = false;
    const bool arrived = stepUntil(30, [&] {
        const Vec3 p = body.position();
        entered |= std::abs(p.x) < 5 && std::abs(p.z) < 5;
        const float yaw = body.eulerAngles().y;
        worstTurn = std::max(worstTurn, std::abs(math::deltaAngle(lastYaw, yaw)));
        lastYaw = yaw;
        const Vec3 v = agent.velocity();
        if (v.length() > 2) facedTheWay |= dot(body.forward(), v.normalized()) > 0.95f;
        return distance(p, {15, 0, 0}) < 0.4f && !agent.hasPath();
    });
    EXPECT_TRUE(arrived) << body.position().x << "," << body.position().z;
    EXPECT_FALSE(entered);
    EXPECT_TRUE(facedTheWay);
    EXPECT_LE(worstTurn, 90.0f / 60 + 0.01f);
    EXPECT_EQ(body.position(), nav.crowd()->position(0)) << "the object stands where its agent is";

    // Turned round by something else on its way (a soldier facing a shot), it turns back from there.
    ASSERT_TRUE(agent.setDestination({15, 0, 25}));
    stepFrames(120);
    EXPECT_NEAR(math::deltaAngle(0, body.eulerAngles().y), 0, 1) << "walking north";
    body.setRotation(Quat::euler(0, 180, 0));
    stepFrames(1);
    EXPECT_NEAR(std::abs(math::deltaAngle(180, body.eulerAngles().y)), 90.0f / 60, 0.01f);
    stepFrames(150); // half a turn at 90 degrees a second
    EXPECT_NEAR(math::deltaAngle(0, body.eulerAngles().y), 0, 1);

    // With rotation updates off, the heading stays.
    agent.setUpdateRotation(false);
    const Quat heading = body.rotation();
    ASSERT_TRUE(agent.setDestination({15, 0, 15}));
    stepFrames(60);
    EXPECT_EQ(body.rotation(), heading);
    EXPECT_GT(body.position().z, 2);
}

TEST_F(NavAgentTest, AFocusWatchesWhatIsCloseOrAheadWithinSight) {
    Object& eye = create("Eye");
    eye.transform().setPosition({0, 1.6f, 0}); // facing north (+z)
    NavFocus& focus = eye.addComponent<NavFocus>();
    focus.nearRadius = 25;
    focus.sightRange = 150;
    focus.sightHalfAngle = 65;
    struct Case {
        const char* what;
        Vec3 at;
        bool watched;
    };
    const Case cases[] = {
        {"close behind", {0, 0, -24}, true},     {"far behind", {0, 0, -40}, false},
        {"far ahead", {0, 0, 140}, true},        {"beyond sight", {0, 0, 160}, false},
        {"64 degrees aside", {62, 0, 30}, true}, {"66 degrees aside", {62, 0, 27}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(focus.watches(c.at), c.watched) << c.what;
    eye.transform().setRotation(Quat::euler(90, 0, 0)); // looking straight down: all round, to its range
    EXPECT_TRUE(focus.watches({0, 0, -40}));
    EXPECT_FALSE(focus.watches({0, 0, -160}));
}

// With a focus in the scene the agents it does not watch walk at the crowd's low rate; without one
// (or with it switched off) everyone is back at full rate.
TEST_F(NavAgentTest, AgentsAFocusDoesNotWatchWalkAtTheLowRate) {
    buildWorld(*scene);
    nav.rebuild();
    NavAgent& close = spawn({-15, 0, 20});
    NavAgent& behind = spawn({-15, 0, -20});
    ASSERT_TRUE(close.setDestination({15, 0, 20}));
    ASSERT_TRUE(behind.setDestination({15, 0, -20}));
    Object& eye = create("Eye");
    eye.transform().setPosition({0, 1.6f, 28});
    eye.addComponent<NavFocus>().nearRadius = 20;
    stepFrames(2 * NavCrowd::lowRateStride);
    NavCrowd& crowd = *nav.crowd();
    EXPECT_FALSE(crowd.isLowRate(0)) << "close by";
    EXPECT_TRUE(crowd.isLowRate(1)) << "behind, out of reach";
    const Vec3 before = behind.transform().position();
    stepFrames(30);
    EXPECT_GT(distance(behind.transform().position(), before), 1) << "it still walks";

    eye.setActive(false);
    stepFrames(2 * NavCrowd::lowRateStride);
    EXPECT_FALSE(crowd.isLowRate(1));
}

TEST_F(NavAgentTest, StopResumeAndDisableKeepTheDestination) {
    buildWorld(*scene);
    nav.rebuild();
    NavAgent& agent = spawn({-15, 0, -15});
    ASSERT_TRUE(agent.setDestination({15, 0, -15}));
    stepFrames(60);
    agent.stop();
    stepFrames(60);
    const Vec3 halted = agent.transform().position();
    stepFrames(30);
    EXPECT_EQ(agent.transform().position(), halted);
    EXPECT_TRUE(agent.isStopped());
    EXPECT_EQ(agent.destination().x, 15);

    agent.resume();
    stepFrames(30);
    EXPECT_GT(agent.transform().position().x, halted.x + 1);

    agent.setEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({0, 0, 20}));
    const Vec3 paused = agent.transform().position();
    stepFrames(30);
    EXPECT_EQ(agent.transform().position(), paused);
    agent.setEnabled(true);
    EXPECT_TRUE(stepUntil(20, [&] { return distance(agent.transform().position(), {15, 0, -15}) < 0.4f; }));

    // Moved while disabled (respawned): it stands where it was put and has no path.
    ASSERT_TRUE(agent.setDestination({-15, 0, -15}));
    stepFrames(10);
    agent.setEnabled(false);
    agent.transform().setPosition({-15, 0, 15});
    agent.setEnabled(true);
    stepFrames(30);
    EXPECT_LT(distance(agent.transform().position(), {-15, 0, 15}), 0.3f);
    EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavAgentTest, AgentWithoutMeshUnderItReportsOffMesh) {
    struct Case {
        const char* name;
        bool world;
        Vec3 at;
    };
    for (const Case& c :
         {Case{"no mesh in the scene", false, {0, 0, 0}}, Case{"far from the mesh", true, {200, 0, 200}},
          Case{"inside the building", true, {0, 0, 0}}}) {
        SCOPED_TRACE(c.name);
        scene = &engine.startEmptyScene("Case");
        if (c.world) buildWorld(*scene);
        nav.rebuild();
        EXPECT_EQ(nav.mesh() != nullptr, c.world);
        NavAgent& agent = spawn(c.at);
        EXPECT_FALSE(agent.isOnNavMesh());
        EXPECT_FALSE(agent.setDestination({-15, 0, -15}));
        EXPECT_FALSE(agent.hasPath());
        agent.stop();
        agent.resume();
        stepFrames(30);
        EXPECT_EQ(agent.transform().position(), c.at);
        EXPECT_FALSE(agent.warp({-15, 0, -15}) != c.world);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
}

// Loads in the background; a mesh is baked once, read from the cache when another mesh came between,
// and kept (nothing read) for the next scene of the same geometry, also through a scene without one, and
// also when that geometry comes from other colliders (the bank placed through a parent).
TEST_F(NavAgentTest, SceneLoadsBakeCacheOrKeepTheMesh) {
    nav.setCacheFolder(test::freshTempDir("navcache"));
    // The bank at x = bankX, standing on its own or in a block at x = blockX.
    const auto city = [](float bankX, bool inBlock = false, float blockX = 0) {
        return [=](Scene& s) {
            buildWorld(s);
            Transform& bank = s.find("Bank")->transform();
            if (inBlock) {
                Object& block = s.createObject("Block");
                block.transform().setPosition({blockX, 0, 0});
                bank.setParent(&block.transform(), false);
                bank.setLocalPosition({bankX - blockX, 2, 0});
            } else {
                bank.setPosition({bankX, 2, 0});
            }
            Object& soldier = s.createObject("Soldier");
            soldier.transform().setPosition({-15, 0, 0});
            soldier.addComponent<NavAgent>();
        };
    };
    engine.setBuildList({{"City", city(0)},
                         {"Menu", [](Scene& s) { s.createObject("Panel"); }},
                         {"Moved bank", city(10)},
                         {"Moved bank in a block", city(10, true, 10)},
                         {"Bank in a block", city(0, true, 0)}});
    using Source = NavSystem::MeshSource;
    struct Load {
        int scene;
        Source source;
        float bankX;
    };
    const Load loads[] = {{0, Source::Baked, 0},  {0, Source::Kept, 0},   {1, Source::None, 0},
                          {0, Source::Kept, 0},   {2, Source::Baked, 10}, {3, Source::Kept, 10},
                          {4, Source::Cache, 0},  {1, Source::None, 0},   {0, Source::Kept, 0},
                          {2, Source::Cache, 10}, {1, Source::None, 0},   {0, Source::Cache, 0}};
    for (std::size_t i = 0; i < std::size(loads); ++i) {
        const Load& l = loads[i];
        SCOPED_TRACE(testing::Message() << "load " << i + 1 << " (scene " << l.scene << ")");
        const SceneLoadProgress& load = engine.loadSceneInBackground(l.scene);
        // The build runs on other threads: give them time between frames (a guard, not a deadline).
        for (int frames = 0; frames < 20000 && !load.done; ++frames) {
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(load.done) << load.progress;
        EXPECT_EQ(nav.lastMeshSource(), l.source);
        if (l.scene == 1) {
            EXPECT_FALSE(nav.mesh());
            continue;
        }
        NavAgent* agent = engine.findObjectOfType<NavAgent>();
        ASSERT_TRUE(agent);
        EXPECT_TRUE(agent->isOnNavMesh());
        // The bank stands where this scene put it: its old place is open ground, its new one is not.
        const float bankX = l.bankX;
        EXPECT_FALSE(nav.mesh()->nearestPoint({bankX, 0, 0}, {1, 1, 1}));
        EXPECT_TRUE(nav.mesh()->nearestPoint({10 - bankX, 0, 0}, {1, 1, 1}));
        ASSERT_TRUE(agent->setDestination({15, 0, 8}));
        EXPECT_TRUE(stepUntil(30, [&] {
            return distance(agent->transform().position(), {15, 0, 8}) < 0.4f;
        }));
    }
}

TEST_F(NavAgentTest, AgentKeptAcrossLoadsStandsOnTheNextMesh) {
    engine.setBuildList({{"City", [](Scene& s) { buildWorld(s); }}});
    NavAgent& agent = spawn({-15, 0, 0});
    engine.keepAcrossLoads(agent.object());
    EXPECT_FALSE(agent.isOnNavMesh());
    engine.loadSceneNow(0);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.setDestination({-15, 0, 10}));
}

} // namespace
} // namespace gw
