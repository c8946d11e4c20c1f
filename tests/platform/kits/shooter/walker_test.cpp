#include <gtest/gtest.h>

#include "platform/kits/shooter/player_test_scene.h"

namespace gw::test {
namespace {

using Walker = PlayerYard;

TEST_F(Walker, SettlesOnTheGroundAndWalksAtTheStanceSpeed) {
    stepSeconds(0.5f);
    ASSERT_TRUE(walker().grounded);
    EXPECT_NEAR(feet(), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(walker().fallingDistance, 0);

    struct Case {
        const char* stanceKey; // tapped before walking, or null
        bool sprint;
        float speed;
    };
    const Case cases[] = {{nullptr, false, 4}, {nullptr, true, 7}, {"crouch", false, 2}, {"prone", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        if (c.stanceKey) tapAndStep(c.stanceKey);
        if (c.sprint) input().press("sprint");
        input().setAxis("Vertical", 1);
        const float z0 = position().z;
        stepSeconds(1.0f);
        EXPECT_NEAR(position().z - z0, c.speed, 0.15f);
        EXPECT_TRUE(walker().moving);
        EXPECT_EQ(walker().sprintActive, c.sprint);
        input().setAxis("Vertical", 0);
        input().release("sprint");
        walker().setStance(false, false);
        stepFrames(2);
        EXPECT_FALSE(walker().moving);
    }
}

TEST_F(Walker, StancesLowerTheCapsuleKeepingTheFeetDown) {
    stepSeconds(0.3f);
    struct Step {
        const char* key;
        bool crouched, prone;
        float height;
    };
    const Step steps[] = {{"crouch", true, false, 1.2f}, {"prone", false, true, 0.8f},
                          {"crouch", true, false, 1.2f}, {"crouch", false, false, 2.0f},
                          {"prone", false, true, 0.8f},  {"prone", false, false, 2.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        tapAndStep(s.key);
        stepFrames(5);
        EXPECT_EQ(walker().crouched, s.crouched);
        EXPECT_EQ(walker().prone, s.prone);
        EXPECT_FLOAT_EQ(walker().capsuleHeight(), s.height);
        EXPECT_NEAR(feet(), 0.0f, 0.05f);
        EXPECT_FLOAT_EQ(walker().midPos, s.height * 0.5f - walker().headRoom);
    }
}

TEST_F(Walker, CannotStandUpUnderALowCeiling) {
    stepSeconds(0.3f);
    tapAndStep("crouch");
    box("Ceiling", {0, 1.6f, 0}, {4, 0.2f, 4}); // underside at 1.5 m: room for 1.2, not 2.0
    stepFrames(2);
    tapAndStep("crouch");
    EXPECT_TRUE(walker().crouched);
    EXPECT_FLOAT_EQ(walker().capsuleHeight(), 1.2f);
}

TEST_F(Walker, WallsStopTheBodyAndStepsAreClimbed) {
    box("Wall", {0, 2, 3}, {6, 4, 0.2f});
    box("Step", {3, 0.15f, 2}, {1, 0.3f, 1});
    stepSeconds(0.3f);
    input().setAxis("Vertical", 1);
    stepSeconds(2.0f);
    EXPECT_LT(position().z, 2.9f - 0.4f + 0.01f);
    EXPECT_GT(position().z, 2.3f);

    walker().teleport({3, 1.05f, 0});
    stepSeconds(0.6f);
    EXPECT_NEAR(feet(), 0.3f, 0.05f); // on top of the 0.3 m step
}

// Bodies that move (not static) stop the player like a wall: a standing person on the NPC layer and a
// car's body on the traffic layer, each with its near face 2.65 m ahead.
TEST_F(Walker, PeopleAndCarsStopThePlayerLikeAWall) {
    struct Case {
        const char* name;
        int layer;
        bool car;
        float lane; // x
    } cases[] = {{"Soldier", kNpcLayer, false, 0}, {"Car Body", kTrafficLayer, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker().teleport({c.lane, 1.05f, 0});
        Object& body = create(c.name);
        body.setLayer(c.layer);
        body.transform().setPosition({c.lane, 0, 3});
        if (c.car)
            body.addComponent<BoxCollider>(Vec3{1.9f, 1.2f, 0.7f}).setCenter({0, 0.8f, 0});
        else
            body.addComponent<CapsuleCollider>(0.35f, 1.8f).setCenter({0, 0.9f, 0});
        input().setAxis("Vertical", 0);
        stepSeconds(0.3f);
        input().setAxis("Vertical", 1);
        stepSeconds(2.0f);
        EXPECT_LT(position().z, 3 - 0.35f - 0.3f);
        EXPECT_GT(position().z, 1.5f);
    }
}

// A car that drives into the standing player shoves it aside, level, out of its body; a wall behind
// the player stops the shove there.
TEST_F(Walker, ACarDrivingIntoThePlayerShovesItAsideUpToAWall) {
    Object& car = create("Car Body");
    car.setLayer(kTrafficLayer);
    car.transform().setPosition({-2, 0, 0});
    car.addComponent<BoxCollider>(Vec3{2, 1.2f, 4}).setCenter({0, 0.8f, 0});
    stepSeconds(0.3f);
    const float y = position().y;
    car.transform().setPosition({-1.2f, 0, 0}); // its side now 0.2 m past the player's centre
    stepFrames(1);
    EXPECT_GT(position().x, -0.2f + 0.4f - 0.01f) << "out of the car's side";
    EXPECT_NEAR(position().y, y, 0.01f);
    EXPECT_NEAR(position().z, 0, 0.05f);

    Object& wall = create("Wall");
    wall.transform().setPosition({1.3f, 1, 0});
    wall.addComponent<BoxCollider>(Vec3{0.2f, 2, 4});
    car.transform().setPosition({-0.6f, 0, 0});
    stepFrames(1);
    EXPECT_LT(position().x, 1.2f - 0.4f + 0.01f) << "not into the wall";
}

TEST_F(Walker, JumpAndFallingDistance) {
    stepSeconds(0.3f);
    tapAndStep("jump");
    EXPECT_TRUE(walker().jumping);
    EXPECT_FALSE(walker().grounded);
    float highest = 0;
    for (int i = 0; i < 120 && walker().jumping; ++i) {
        stepFrames(1);
        highest = std::max(highest, feet());
    }
    EXPECT_FALSE(walker().jumping);
    EXPECT_TRUE(walker().grounded);
    EXPECT_NEAR(highest, 5.5f * 5.5f / (2 * 20), 0.1f); // v^2 / 2g
    EXPECT_FLOAT_EQ(walker().fallingDistance, 0);

    // Off a 3 m ledge: the distance grows to the drop and resets on the ground; no damage below 6 m.
    box("Ledge", {0, 1.5f, 10}, {4, 3, 4});
    walker().teleport({0, 4.05f, 10});
    stepSeconds(0.2f);
    ASSERT_TRUE(walker().grounded);
    input().setAxis("Vertical", 1);
    float maxFall = 0;
    for (int i = 0; i < 120; ++i) {
        stepFrames(1);
        maxFall = std::max(maxFall, walker().fallingDistance);
        if (position().z > 13) input().setAxis("Vertical", 0);
    }
    EXPECT_NEAR(maxFall, 3.0f, 0.35f); // sampled per frame, rounding off the edge
    EXPECT_TRUE(walker().grounded);
    EXPECT_FLOAT_EQ(player().hitPoints, 100);

    // 10 m straight down: 4 m beyond the damage height at 15 per metre.
    walker().teleport({20, 11.05f, 20});
    stepSeconds(2.0f);
    EXPECT_NEAR(player().hitPoints, 100 - 4 * 15, 1.0f);
}

TEST_F(Walker, LeanMovesTheLeanPointAndStopsAtWalls) {
    stepSeconds(0.3f);
    input().setAxis("Lean", 1);
    stepSeconds(1.0f);
    EXPECT_NEAR(walker().leanPos, walker().leanDistance, 0.01f);
    EXPECT_NEAR(walker().leanAmt, walker().leanAngle, 0.1f);
    EXPECT_TRUE(rig.leanPoint->getComponent<SphereCollider>()->isEnabled());
    const Vec3 head = position() + Vec3{0, walker().midPos, 0};
    EXPECT_NEAR(rig.leanPoint->transform().position().x, head.x + walker().leanDistance, 0.01f);

    input().setAxis("Lean", 0);
    stepSeconds(1.5f);
    EXPECT_NEAR(walker().leanAmt, 0, 0.05f);
    EXPECT_FALSE(rig.leanPoint->getComponent<SphereCollider>()->isEnabled());

    // A wall face 0.65 m to the right: the 0.2 m head probe stops 0.05 m short of it.
    box("Wall", {0.75f, 2, 0}, {0.2f, 4, 4});
    input().setAxis("Lean", 1);
    stepSeconds(1.0f);
    EXPECT_NEAR(walker().leanPos, 0.4f, 0.02f);
}

} // namespace
} // namespace gw::test
