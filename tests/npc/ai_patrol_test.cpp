// The brain's set-up, spawning and its stand-watch and patrol routines on a real navigation mesh.
#include <vector>

#include "npc_scene.h"

namespace gw::test {
namespace {

using NpcSetup = NpcYard;
// Fixture for the route tests. visits() records changes of the brain's current waypoint, which
// moves on as soon as one is reached, so the list holds the waypoints it headed for and not the
// places it stood at.
class NpcPatrol : public NpcYard {
  protected:
    // Which waypoint numbers (1-based) the NPC heads for, in order, while it patrols for `seconds`.
    std::vector<int> visits(AI& brain, WaypointGroup& group, float seconds) {
        // Seeded with the current waypoint, so the one it starts with is listed and back() below
        // has an element to read.
        std::vector<int> seen{group.indexOf(brain.curWayPoint.get()) + 1};
        stepUntil(seconds, [&] {
            const int n = group.indexOf(brain.curWayPoint.get()) + 1;
            // Runs of the same number collapse: samples 1, 1, 2, 2, 1 give 1, 2, 1.
            if (n != seen.back()) seen.push_back(n);
            // The condition is not meant to be met, so the stepping runs for the whole time given.
            return false;
        });
        return seen;
    }
};

// The checks before the first step cover what the set-up does while npc() runs; the registry is
// looked at after the first frame.
TEST_F(NpcSetup, EnableSetUpCachesTheSceneAndSpawnsAWatcher) {
    AI& brain = npc("Soldier", {5, 0, 5});
    EXPECT_EQ(brain.searchMask, gw::kSightMask);
    EXPECT_EQ(brain.attackedTime, -16);
    EXPECT_EQ(brain.startPosition, (Vec3{5, 0, 5}));
    EXPECT_EQ(brain.playerObj.get(), rig.player);
    EXPECT_EQ(brain.playerTransform.get(), rig.player);
    EXPECT_EQ(brain.FPSWalker.get(), rig.walker);
    EXPECT_EQ(brain.PlayerWeaponsComponent.get(), rig.inventory);
    // No model was assigned, so the NPC's own object stands in for it; a configured child is kept,
    // as the test with the Model child shows.
    EXPECT_EQ(brain.objectWithAnims.get(), &brain.object());
    EXPECT_TRUE(brain.NPCAttackComponent && brain.CharacterDamageComponent && brain.AnimatorComponent);
    EXPECT_EQ(brain.agent->acceleration(), 60);
    EXPECT_EQ(brain.colliders.size(), 1u);
    ASSERT_TRUE(brain.vocalFx && brain.footstepsFx);
    for (const AudioSource* channel : {brain.vocalFx.get(), brain.footstepsFx.get()}) {
        EXPECT_EQ(channel->spatialBlend(), 1);
        EXPECT_EQ(channel->maxDistance(), 10);
        EXPECT_EQ(channel->rollOff(), AudioRollOff::Linear);
        EXPECT_EQ(channel->dopplerLevel(), 0);
        EXPECT_TRUE(channel->bypassEffects() && channel->bypassListenerEffects() &&
                    channel->bypassReverbZones());
    }
    EXPECT_FLOAT_EQ(brain.vocalFx->volume(), brain.vocalVol);
    EXPECT_FLOAT_EQ(brain.footstepsFx->volume(), brain.footStepVol);
    EXPECT_STREQ(brain.rootRoutine(), "StandWatch");

    stepFrames(1);
    EXPECT_EQ(brain.NPCMgrObj.get(), &registry->object());
    EXPECT_TRUE(registry->contains(brain));

    // Enabled again: the same two channels, set up again.
    brain.object().setActive(false);
    // Switching the object on runs the set-up a second time; sources added anew instead of reused
    // would make the count 4.
    brain.object().setActive(true);
    std::vector<AudioSource*> channels;
    brain.object().getComponents(channels);
    EXPECT_EQ(channels.size(), 2u);
}

// 1 and 0 are the ends of the chance, so neither result hangs on a random draw.
TEST_F(NpcSetup, SpawnChanceOfOneKeepsAndZeroRemoves) {
    AI& kept = npc("Kept", {5, 0, 5}, 0, [](AI& b) { b.randomSpawnChance = 1; });
    AI& gone = npc("Gone", {-5, 0, 5}, 0, [](AI& b) { b.randomSpawnChance = 0; });
    AI& companion = npc("Companion", {0, 0, 8}, 0, [](AI& b) { b.followOnUse = true; });
    EXPECT_FALSE(companion.followPlayer);
    stepFrames(2);
    EXPECT_NE(scene->find("Kept"), nullptr);
    // The NPC has been removed by now, so it is looked up by name and the reference gone is not
    // used.
    EXPECT_EQ(scene->find("Gone", true), nullptr);
    EXPECT_TRUE(companion.followPlayer) << "a companion starts out following";
    std::vector<NpcBrain*> listed;
    registry->brains(listed);
    EXPECT_EQ(listed.size(), 2u) << "the removed NPC is skipped";
    (void)kept;
    (void)gone;
}

TEST_F(NpcSetup, OffTheMeshItLogsAndDoesNothing) {
    AI& brain = npc("Lost", {200, 0, 200});
    // The message is matched with its colour tags, so a change of wording in the brain has to be
    // made here too.
    EXPECT_TRUE(
        log.contains("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                     "reposition NPC closer to navmesh."));
    EXPECT_STREQ(brain.rootRoutine(), "none");
}

TEST_F(NpcSetup, HunterFromTheFirstFrame) {
    placePlayer({0, 1.05f, 20});
    AI& hunter = npc("Hunter", {0, 0, 0}, 180, [](AI& b) { b.huntPlayer = true; });
    // The lambda sets huntPlayer alone: faction, range, target, routine and destination all come
    // from the set-up, before a frame has been stepped here.
    EXPECT_EQ(hunter.factionNum, 2);
    EXPECT_EQ(hunter.attackRange, 2048);
    EXPECT_EQ(hunter.target.get(), rig.player);
    EXPECT_STREQ(hunter.rootRoutine(), "AttackTarget");
    EXPECT_EQ(hunter.agent->destination().z, 20);
    EXPECT_EQ(hunter.agent->speed(), hunter.runSpeed);
    stepSeconds(1.5f);
    EXPECT_GT(position(hunter).z, 3) << "it runs at the player";
}

TEST_F(NpcSetup, InitializeAnimRaisesOnlyOnTheFirstCall) {
    AI brain;
    // animInit is a pulse of one call: true after the first, false after the second and third,
    // while animInitialized stays true from the first on.
    const bool expected[] = {true, false, false};
    for (bool animInit : expected) {
        brain.InitializeAnim();
        EXPECT_EQ(brain.animInit, animInit);
        EXPECT_TRUE(brain.animInitialized);
    }
}

TEST_F(NpcSetup, SetSpeedLeavesTheAnimationAloneWithinTwoSecondsOfAShot) {
    AI& brain = npc("Soldier", {5, 0, 5});
    brain.AnimatorComponent->setInteger("AnimState", 3);
    // First gate: an attackTime ahead of the clock keeps animation state 3, although the step
    // interval is still set to -1 for standing.
    brain.attackTime = now() + 2;
    brain.SetSpeed(0);
    EXPECT_EQ(animState(brain), 3);
    EXPECT_EQ(brain.stepInterval, -1);
    brain.attackFinished = false;
    // Second gate on its own: attackTime is already past, so it is the unfinished shot sequence
    // that holds the state.
    brain.attackTime = now() - 1;
    brain.SetSpeed(0);
    EXPECT_EQ(animState(brain), 3) << "during a shot sequence";
    brain.attackFinished = true;
    // With both gates open the same call reaches the animator, and state 3 becomes 0.
    brain.SetSpeed(0);
    EXPECT_EQ(animState(brain), 0);

    // A shot sequence also keeps the agent where it was sent.
    brain.attackFinished = false;
    const Vec3 destination = brain.agent->destination();
    brain.speedAmt = 4;
    brain.TravelToPoint({-10, 0, -10});
    EXPECT_EQ(brain.agent->destination(), destination);
    EXPECT_NE(brain.agent->speed(), 4);
}

TEST_F(NpcSetup, ModelChildTurnsToItsMovingYawInAQuarterSecond) {
    AI& brain = npc("Soldier", {0, 0, 0}, 0, [this](AI& b) {
        Object& model = scene->createObject("Model", b.object());
        b.objectWithAnims = model;
        b.movingYaw = 45;
    });
    stepFrames(2);
    const Transform& model = brain.objectWithAnims->transform();
    EXPECT_NEAR(model.localEulerAngles().y, 0, 1e-3f);
    brain.startPosition = {0, 0, 20}; // it walks back to its post
    // stepInterval is -1 while standing, so a positive value marks the start of the walk, from
    // which the quarter second counts.
    ASSERT_TRUE(stepUntil(1, [&] { return brain.stepInterval > 0; }));
    stepSeconds(0.25f);
    EXPECT_NEAR(model.localEulerAngles().y, 45, 0.5f);
    EXPECT_FLOAT_EQ(brain.yawAmt, 45);
}

TEST_F(NpcSetup, FootstepsSoundOnlyWhileMoving) {
    AI& brain = npc("Soldier", {0, 0, 0}, 0, [](AI& b) {
        b.footSteps = {synth::footstep(0), synth::footstep(1)};
        b.walkStepTime = 0.4f;
    });
    // Started by hand, since a soldier brain does not start this routine itself; the civilian
    // tests show a walking soldier staying silent.
    brain.startRoutine(brain.PlayFootSteps(), "PlayFootSteps");
    // Longer than two steps of 0.4 s, so a footstep made while standing would have been heard.
    stepSeconds(1);
    EXPECT_FALSE(brain.footstepsFx->isPlaying()) << "standing: silent";
    brain.startPosition = {0, 0, 20};
    EXPECT_TRUE(stepUntil(2, [&] { return brain.footstepsFx->isPlaying(); }));
}

TEST_F(NpcPatrol, WalksTheRouteBackAndForth) {
    WaypointGroup& group = route({{0, 0, 5}, {8, 0, 5}, {8, 0, 13}});
    AI& brain = npc("Patroller", {0, 0, 0}, 0, [&](AI& b) { b.waypointGroup = group; });
    EXPECT_STREQ(brain.rootRoutine(), "Patrol");
    EXPECT_EQ(brain.startPosition, (Vec3{0, 0, 5}));
    // Six entries need five arrivals, on legs of 5 + 8 + 8 + 8 + 8 = 37 m, so 50 s is enough from
    // about 0.75 m/s upwards, leaving aside the pauses.
    const std::vector<int> order = visits(brain, group, 50);
    // Guards the slice of six below; more visits than that are fine.
    ASSERT_GE(order.size(), 6u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6), (std::vector<int>{1, 2, 3, 2, 1, 2}));
    EXPECT_EQ(brain.agent->speed(), brain.walkSpeed);
}

TEST_F(NpcPatrol, OneWayAndSingleWaypointRoutesEndStandingWatchThere) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        bool once;
    };
    const Case cases[] = {{"one way", {{0, 0, 4}, {4, 0, 4}, {4, 0, 8}}, true},
                          {"one waypoint", {{6, 0, 6}}, false}};
    for (const Case& c : cases) {
        Object& o = create("Route");
        auto& group = o.addComponent<WaypointGroup>();
        for (Vec3 p : c.points) {
            Object& wp = create("Waypoint");
            wp.transform().setPosition(p);
            group.wayPoints.push_back(wp);
        }
        AI& brain = npc(c.what, {0, 0, 0}, 0, [&](AI& b) {
            b.waypointGroup = group;
            b.patrolOnce = c.once;
        });
        ASSERT_TRUE(stepUntil(40, [&] { return std::string_view(brain.rootRoutine()) == "StandWatch"; }))
            << c.what;
        // The last waypoint becomes the post, which is what keeps the NPC there once it stands
        // watch.
        EXPECT_EQ(brain.startPosition, c.points.back()) << c.what;
        EXPECT_EQ(brain.curWayPoint.get(), group.wayPoints.back().get()) << c.what;
        stepSeconds(2);
        EXPECT_LT(distance(position(brain), c.points.back()), brain.pickNextDestDist) << c.what;
        brain.object().setActive(false);
    }
}

TEST_F(NpcPatrol, PausesOneStepAtAWaypointAndStandWatchOverridesTheRoute) {
    WaypointGroup& group = route({{0, 0, 4}, {10, 0, 4}});
    AI& brain = npc("Patroller", {0, 0, 0}, 0, [&](AI& b) { b.waypointGroup = group; });
    // The current waypoint moves on at arrival, but the agent is sent to the new one a step later.
    ASSERT_TRUE(stepUntil(20, [&] { return brain.curWayPoint.get() == group.at(1); }));
    EXPECT_EQ(flat(brain.agent->destination()), (Vec3{0, 0, 4})) << "sent to the waypoint just reached";
    stepSeconds(0.2f);
    EXPECT_EQ(flat(brain.agent->destination()), (Vec3{0, 0, 4}));
    // 0.2 s was too early and 0.2 + 0.15 = 0.35 s is enough, so the length of the pause lies
    // between them.
    stepSeconds(0.15f);
    EXPECT_EQ(flat(brain.agent->destination()), (Vec3{10, 0, 4}));

    AI& guard = npc("Guard", {-6, 0, 0}, 0, [&](AI& b) {
        b.waypointGroup = group;
        b.standWatch = true;
    });
    EXPECT_STREQ(guard.rootRoutine(), "StandWatch");
    stepSeconds(3);
    EXPECT_LT(distance(position(guard), {-6, 0, 0}), 0.5f);
}

TEST_F(NpcPatrol, ASpawnedPatrollerRunsToItsFirstWaypointThenWalks) {
    WaypointGroup& group = route({{0, 0, 8}, {8, 0, 8}});
    AI& brain = npc("Spawned", {0, 0, 0}, 0, [&](AI& b) {
        b.spawned = true;
        // Makes it run at first; the brain itself sets the flag to true once it reaches the first
        // waypoint.
        b.walkOnPatrol = false;
        b.waypointGroup = group;
    });
    brain.SpawnNPC(); // what the spawner does after the hand-over
    stepSeconds(0.5f);
    EXPECT_EQ(brain.agent->speed(), brain.runSpeed);
    ASSERT_TRUE(stepUntil(10, [&] { return brain.curWayPoint.get() == group.at(1); }));
    EXPECT_TRUE(brain.walkOnPatrol);
    stepSeconds(0.7f);
    EXPECT_EQ(brain.agent->speed(), brain.walkSpeed);
}

TEST_F(NpcPatrol, AWatcherAwayFromItsPostWalksBack) {
    AI& brain = npc("Watcher", {0, 0, 0});
    brain.startPosition = {0, 0, 3};
    stepSeconds(0.7f);
    EXPECT_EQ(flat(brain.agent->destination()), (Vec3{0, 0, 3}));
    EXPECT_EQ(brain.agent->speed(), brain.walkSpeed);
    EXPECT_TRUE(stepUntil(10, [&] { return brain.speedAmt == 0; })) << "it stops within the arrival radius";
    EXPECT_LT(distance(position(brain), {0, 0, 3}), brain.pickNextDestDist);

    // The second argument asks for running. The goal is 10 m away, so the NPC is still under way
    // when the speed is read.
    brain.GoToPosition({10, 0, 3}, true);
    stepSeconds(0.7f);
    EXPECT_EQ(brain.agent->speed(), brain.runSpeed) << "an ordered move runs";
}

TEST_F(NpcPatrol, ACompanionRunsWalksAndStopsByDistance) {
    placePlayer({0, 1.05f, 6});
    AI& mate = npc("Mate", {0, 0, 0}, 0, [](AI& b) { b.followOnUse = true; });
    stepFrames(1);
    ASSERT_TRUE(mate.followPlayer);
    mate.agent->setEnabled(false); // hold it in place: only the decisions matter here
    stepSeconds(0.4f);
    // speedAmt is the speed the brain decided on, so it can be read while the agent is switched
    // off.
    EXPECT_EQ(mate.speedAmt, mate.runSpeed) << "6 m > 2 x 2.5 m";
    placePlayer({0, 1.05f, 4});
    // 4 m lies between 2.5 m and 5 m, the walking band, yet the last run holds for 2 s: 1.2 s is
    // too soon, 1.2 + 1.2 = 2.4 s is late enough.
    stepSeconds(1.2f);
    EXPECT_EQ(mate.speedAmt, mate.runSpeed) << "still within 2 s of the last run";
    stepSeconds(1.2f);
    EXPECT_EQ(mate.speedAmt, mate.walkSpeed);
    // Below 2.5 m, so it stops; even with the 1.05 m of height counted the distance is only about
    // 2.3 m.
    placePlayer({0, 1.05f, 2});
    stepSeconds(0.4f);
    EXPECT_EQ(mate.speedAmt, 0);
}

} // namespace
} // namespace gw::test
