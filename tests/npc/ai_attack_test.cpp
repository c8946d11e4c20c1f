// The attack: running at a target out of shooting range, stopping and turning within it, shooting once
// the facing is within the shooting angle, losing a target behind a wall, and two hostile soldiers.
#include "npc_scene.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/math/MathUtil.h"

namespace gw::test {
namespace {

// Drives armed NPCs through whole fights and checks them from inside the step condition, so that
// angle, distance and speed are read in the frame where they matter. A test places the player,
// creates the NPC with its settings in a lambda and then steps; no test calls the attack itself.
// The brain's fields show what it decided, and the NpcAttack component on the same object shows
// whether a shot was fired.
class NpcAttackTest : public NpcYard {
  protected:
    // The angle between the brain's facing and the player on the ground plane.
    float angleToPlayer(const AI& brain) const {
        Vec3 v = rig.player->transform().position() - position(brain);
        // The player's position is 1.05 m above the ground, which at 8 m would show as about 7.5
        // degrees even for an NPC facing straight at it.
        v.y = 0;
        return angleBetween(v, brain.transform().forward());
    }
    float distanceToPlayer(const AI& brain) const {
        return distance(position(brain), rig.player->transform().position());
    }
};

TEST_F(NpcAttackTest, RunsAtAFarTargetThenStopsTurnsAndShoots) {
    placePlayer({0, 1.05f, 20});
    AI& brain = npc("Soldier", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    NpcAttack& weapon = attack(brain);
    // -1 marks a value not recorded yet; a real distance or angle is not negative.
    float distanceAtFirstShot = -1, angleAtShotStart = -1;
    bool ranWhileFar = false;
    ASSERT_TRUE(stepUntil(15, [&] {
        if (distanceToPlayer(brain) > 16 && brain.agent->speed() == brain.runSpeed && brain.target)
            ranWhileFar = true;
        // Taken once, on the first frame in animation state 3. Both readings come before the
        // return, which ends the stepping on the first shot.
        if (angleAtShotStart < 0 && animState(brain) == 3) angleAtShotStart = angleToPlayer(brain);
        if (weapon.shotsFired > 0 && distanceAtFirstShot < 0) distanceAtFirstShot = distanceToPlayer(brain);
        return weapon.shotsFired > 0;
    }));
    EXPECT_TRUE(ranWhileFar);
    EXPECT_LT(distanceAtFirstShot, brain.shootRange);
    EXPECT_LT(angleAtShotStart, brain.shootAngle);
    EXPECT_EQ(weapon.lastHitObject.get(), rig.player);
    EXPECT_GT(brain.attackTime, now());

    // The shot sequence ends standing; no movement decision until 2 s after the shot.
    ASSERT_TRUE(stepUntil(2, [&] { return brain.attackFinished; }));
    EXPECT_EQ(animState(brain), 0);
}

TEST_F(NpcAttackTest, TurnsToATargetOffItsFacingBeforeItShoots) {
    placePlayer({8.66f, 1.05f, 5}); // 10 m away, 60 degrees to the right
    AI& brain = npc("Soldier", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    walker().sprintActive = true; // seen at once, whatever the facing
    float angleAtShotStart = -1;
    ASSERT_TRUE(stepUntil(10, [&] {
        if (brain.turning) {
            EXPECT_EQ(brain.agent->speed(), 0);
        }
        // Needs no guard against a second reading, since the first one is at least 0 and ends the
        // stepping.
        if (animState(brain) == 3) angleAtShotStart = angleToPlayer(brain);
        return angleAtShotStart >= 0;
    }));
    EXPECT_LT(angleAtShotStart, brain.shootAngle);
    EXPECT_LT(distance(position(brain), {0, 0, 0}), 0.5f) << "within the shooting range it stays put";
}

TEST_F(NpcAttackTest, ACivilianAttacksButNeverShoots) {
    placePlayer({3, 1.05f, 8});
    AI& brain = npc("Civilian", {0, 0, 0}, -30, [](AI& b) {
        b.factionNum = 2;
        b.IsCivilion = true;
        b.alertSnds = {synth::voiceLine(synth::VoiceLine::HelpMe)};
    });
    // A fixed span, since a shot that should not come cannot be waited for.
    stepSeconds(5);
    EXPECT_TRUE(brain.targetVisible);
    EXPECT_TRUE(brain.alertTaunt);
    EXPECT_EQ(brain.vocalFx->clip(), brain.alertSnds[0]);
    EXPECT_LT(angleToPlayer(brain), brain.shootAngle) << "it turned to the player";
    EXPECT_EQ(attack(brain).shotsFired, 0);
    EXPECT_TRUE(brain.attackFinished);
}

TEST_F(NpcAttackTest, NoAttackStepDuringTheFirstSecondAfterTheSceneLoads) {
    placePlayer({0, 1.05f, 8});
    // A hunter has the player as its target from its set-up on, so no search for a target delays
    // the alert.
    AI& hunter = npc("Hunter", {0, 0, 0}, 0, [](AI& b) {
        b.huntPlayer = true;
        b.alertSnds = {synth::voiceLine(synth::VoiceLine::AlertHalt)};
    });
    stepSeconds(0.9f);
    EXPECT_FALSE(hunter.alertTaunt) << "the attack routine waits 1 s first";
    // 0.9 s falls short of the wait, and 0.9 + 0.3 = 1.2 s is past it.
    stepSeconds(0.3f);
    EXPECT_TRUE(hunter.alertTaunt);
}

TEST_F(NpcAttackTest, LosesTheTargetBehindAWallGivesUpSixSecondsLaterAndPatrolsOn) {
    WaypointGroup& group = route({{14, 0, 18}, {14, 0, 38}});
    AI& brain = npc("Patroller", {14, 0, 22}, 0, [&](AI& b) {
        b.factionNum = 2;
        b.waypointGroup = group;
    });
    placePlayer({18, 1.05f, 28});
    ASSERT_TRUE(stepUntil(5, [&] { return brain.targetVisible; }));
    placePlayer({30, 1.05f, 30}); // into the closed room
    // Starts at the move into the room and advances for as long as the brain still counts the
    // player as visible, so the six seconds run from the last sighting.
    float lastSeen = now();
    ASSERT_TRUE(stepUntil(12, [&] {
        if (brain.targetVisible) lastSeen = now();
        return !brain.target;
    }));
    EXPECT_GE(now() - lastSeen, 6.0f);
    // The extra 0.7 s allows for the brain acting on the timeout somewhat later than the moment it
    // expires.
    EXPECT_LE(now() - lastSeen, 6.7f);
    EXPECT_FALSE(brain.heardPlayer);
    EXPECT_FALSE(brain.alertTaunt);
    stepSeconds(0.35f);
    EXPECT_FALSE(brain.targetVisible);
    EXPECT_STREQ(brain.rootRoutine(), "Patrol");
    ASSERT_TRUE(stepUntil(1, [&] { return brain.agent->speed() == brain.walkSpeed; }));
    EXPECT_EQ(flat(brain.agent->destination()), flat(brain.curWayPoint->transform().position()));
}

TEST_F(NpcAttackTest, ATurnEndsAtOnceWhenTheLookPointSharesTheNpcsXOrZ) {
    AI& brain = npc("Soldier", {2, 0, 2}, 40);
    // From (2, 2) the first point shares x = 2 and the second z = 2; in both cases the yaw must
    // stay at 40.
    for (Vec3 look : {Vec3{2, 0, 9}, Vec3{-5, 0, 2}}) {
        brain.StartRotateTowards(look, 10, 2, false);
        EXPECT_FALSE(brain.turning);
        stepFrames(3);
        EXPECT_NEAR(brain.transform().eulerAngles().y, 40, 1e-3f);
    }
    // Differs from the NPC in both x (6 against 2) and z (9 against 2), so a real turn begins.
    brain.StartRotateTowards({6, 0, 9}, 10, 2, false);
    EXPECT_TRUE(brain.turning);
    brain.GoToPosition({2, 0, 2}, false); // asks the turn to stop
    stepFrames(2);
    EXPECT_FALSE(brain.turning);
    // The stop request has to be used up together with the turn it ended, or it would outlast it.
    EXPECT_FALSE(brain.cancelRotate);
}

TEST_F(NpcAttackTest, TwoSoldiersOfHostileFactionsFightEachOther) {
    AI& red = npc("Red", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    AI& blue = npc("Blue", {0, 0, 12}, 180, [](AI& b) { b.factionNum = 3; });
    auto& redDamage = *red.object().getComponent<NpcDamage>();
    auto& blueDamage = *blue.object().getComponent<NpcDamage>();
    // Waits for both, as one soldier may fire before the other.
    ASSERT_TRUE(stepUntil(10, [&] { return attack(red).shotsFired > 0 && attack(blue).shotsFired > 0; }));
    EXPECT_EQ(red.TargetAIComponent.get(), &blue);
    EXPECT_EQ(blue.TargetAIComponent.get(), &red);
    stepSeconds(0.5f);
    EXPECT_LT(redDamage.hitPoints, 100);
    EXPECT_LT(blueDamage.hitPoints, 100);
}

} // namespace
} // namespace gw::test
