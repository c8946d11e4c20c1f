// What a brain notices: the warm-up second, hearing the player's shots, the behind test, sight rays
// against walls and range, lost targets and the ally alarm.
#include "npc_scene.h"

#include "platform/render/DebugLines.h"

namespace gw::test {
namespace {

// Checks what a look by the brain, CanSeeTarget(), leaves in its fields after hearing, the behind
// test and the sight ray. Some tests call it directly, after setting the target, the timeout or
// the shot times by hand, so that a single look is judged; others let time run, so that the
// brain's own query supplies the target. Nothing is noticed before the first second is over, which
// is why watcher() steps past it before handing the brain out.
class NpcPerception : public NpcYard {
  protected:
    // A calm soldier at the origin facing +z, past its warm-up second.
    AI& watcher(int faction = 2, const std::function<void(AI&)>& configure = {}) {
        AI& brain = npc("Watcher", {0, 0, 0}, 0, [&](AI& b) {
            b.factionNum = faction;
            // Runs after the faction is set, so a test can override it. The check is needed
            // because calling an empty std::function throws.
            if (configure) configure(b);
        });
        stepSeconds(1.1f);
        return brain;
    }
};

TEST_F(NpcPerception, NothingChangesDuringTheFirstSecondAfterSpawning) {
    placePlayer({0, 1.05f, 8});
    AI& brain = npc("Watcher", {0, 0, 0});
    brain.target = rig.player;
    brain.targetVisible = false;
    stepSeconds(0.5f);
    brain.CanSeeTarget();
    EXPECT_FALSE(brain.targetVisible) << "in plain sight, but still warming up";
    // The other way round: without a target the flag should drop, but a look during the warm-up
    // leaves it at true.
    brain.target.reset();
    brain.targetVisible = true;
    brain.CanSeeTarget();
    EXPECT_TRUE(brain.targetVisible);
    // 0.5 + 0.6 = 1.1 s, just past the warm-up.
    stepSeconds(0.6f);
    brain.CanSeeTarget();
    EXPECT_FALSE(brain.targetVisible);
}

TEST_F(NpcPerception, HearingThePlayersShots) {
    struct Case {
        const char* what;
        int faction;
        bool playerAttacked, silenced, increaseRange;
        float distance, shotAgo, dropAgo;
        bool heard;
    };
    const Case cases[] = {
        {"a shot 10 m behind", 2, false, false, false, 10, 0, 10, true},
        {"and it widens the range", 2, false, false, true, 10, 0, 10, true},
        {"silenced", 2, false, true, false, 10, 0, 10, false},
        {"just after a drop", 2, false, false, false, 10, 0, 1, false},
        {"beyond the listen range", 2, false, false, false, 31, 0, 10, false},
        {"an old shot", 2, false, false, false, 10, 2.5f, 10, false},
        {"a friend never hurt", 1, false, false, false, 10, 0, 10, false},
        {"a friend the player hurt", 1, true, false, false, 10, 0, 10, true},
    };
    for (const Case& c : cases) {
        AI& brain = watcher(c.faction, [&](AI& b) {
            b.playerAttacked = c.playerAttacked;
            b.isIncreaseRange = c.increaseRange;
        });
        placePlayer({0, 1.05f, -c.distance});
        weapon().silenced = c.silenced;
        // Set after watcher() has stepped its 1.1 s; set earlier, the shot would already be that
        // much older.
        weapon().shootStartTime = now() - c.shotAgo;
        walker().dropTime = now() - c.dropAgo;
        brain.target.reset();
        brain.CanSeeTarget();
        EXPECT_EQ(brain.heardPlayer, c.heard) << c.what;
        if (c.heard) {
            EXPECT_EQ(brain.target.get(), rig.player) << c.what;
            EXPECT_FLOAT_EQ(brain.targetEyeHeight, 0.5f) << c.what;
            EXPECT_FLOAT_EQ(brain.timeout, now() + 6) << c.what;
            EXPECT_EQ(brain.WeaponBehaviorComponent.get(), &weapon()) << c.what;
        }
        // 60 needs both a heard shot and the setting, as in the second row; the other rows stay at
        // 30.
        EXPECT_EQ(brain.attackRange, c.heard && c.increaseRange ? 60 : 30) << c.what;
        // The loop adds a fresh watcher each time, so the old one is switched off.
        brain.object().setActive(false);
    }
}

TEST_F(NpcPerception, ACalmSoldierMissesAPlayerRightBehindItUnlessHeSprints) {
    placePlayer({0, 1.05f, -10});
    AI& brain = watcher();
    stepSeconds(1);
    EXPECT_EQ(brain.target.get(), rig.player) << "the query offers the player";
    // Having a target is not the same as seeing it: the brain stays on watch until the sight test
    // passes.
    EXPECT_FALSE(brain.targetVisible);
    EXPECT_TRUE(brain.playerIsBehind);
    EXPECT_TRUE(brain.sightBlocked);
    EXPECT_STREQ(brain.rootRoutine(), "StandWatch");
    EXPECT_TRUE(brain.attackFinished);

    // Sprinting lifts the behind test, and a look within the next 0.4 s sees the player although
    // it has not moved.
    walker().sprintActive = true;
    stepSeconds(0.4f);
    EXPECT_TRUE(brain.targetVisible);
    EXPECT_FALSE(brain.playerIsBehind);
}

TEST_F(NpcPerception, SightIsBlockedByWallsAndEndsAtTheRange) {
    // Yaw 180 faces it towards -z, so the player at z = -2 stands behind it and can be seen
    // because the behind test is off.
    AI& brain = npc("Watcher", {0, 0, -10}, 180);
    stepSeconds(1.1f);
    struct Case {
        const char* what;
        Vec3 player;
        bool visible;
    };
    const Case cases[] = {
        {"in the open", {0, 1.05f, -2}, true},
        {"behind the wall", {0, 1.05f, -25}, false},
        {"beside the wall, in the open", {20, 1.05f, -20}, true},
        {"too far", {0, 1.05f, 21}, false},
    };
    brain.factionNum = 1; // no query between the calls: the target is set by hand
    // The distances are 8 m, 15 m, about 22.4 m and 31 m. The last is past the range of 30, and
    // sightBlocked is set for it just as for the wall.
    for (const Case& c : cases) {
        placePlayer(c.player);
        brain.target = rig.player;
        brain.targetEyeHeight = 0.5f;
        brain.timeout = now() + 1; // searching: the behind test is off
        brain.CanSeeTarget();
        EXPECT_EQ(brain.targetVisible, c.visible) << c.what;
        EXPECT_EQ(brain.sightBlocked, !c.visible) << c.what;
    }
}

TEST_F(NpcPerception, LostTargetsAndTheAllyAlarm) {
    AI& brain = watcher(2);
    AI& enemy = npc("Enemy", {0, 0, -25}, 0, [](AI& b) { b.factionNum = 3; });
    stepSeconds(1.1f);
    EXPECT_EQ(brain.TargetAIComponent.get(), &enemy) << "the query picks the hostile NPC";
    brain.CanSeeTarget();
    EXPECT_FALSE(brain.targetVisible) << "behind the wall";
    EXPECT_FALSE(brain.heardTarget);

    enemy.attackTime = now() + 1; // it just shot
    brain.CanSeeTarget();
    EXPECT_TRUE(brain.heardTarget);
    // The alarm raises the range from 30 to 60, without this test having set isIncreaseRange.
    EXPECT_EQ(brain.attackRange, 60);
    EXPECT_FLOAT_EQ(brain.timeout, now() + 6);

    enemy.setEnabled(false);
    // A target whose brain is switched off counts as lost, and the look clears what is tied to it,
    // the heard flag included.
    brain.CanSeeTarget();
    EXPECT_FALSE(brain.target);
    EXPECT_FALSE(brain.TargetAIComponent);
    EXPECT_FALSE(brain.heardTarget);
    EXPECT_FALSE(brain.targetVisible);
}

TEST_F(NpcPerception, AFriendIgnoresThePlayerButTakesOnHostileNpcs) {
    placePlayer({0, 1.05f, 6});
    AI& brain = watcher(1);
    stepSeconds(1);
    EXPECT_FALSE(brain.target) << "faction 1 is never offered the player";
    AI& enemy = npc("Enemy", {0, 0, 12}, 180, [](AI& b) { b.factionNum = 2; });
    stepSeconds(0.7f);
    EXPECT_EQ(brain.TargetAIComponent.get(), &enemy);
    EXPECT_EQ(brain.lastVisibleTargetPosition, enemy.eyePoint());
}

TEST_F(NpcPerception, DebugDrawingShowsTheSightLineRedWhenBlocked) {
    AI& brain = watcher(1, [](AI& b) { b.drawDebugGizmos = true; });
    auto sightLineColour = [&] {
        const Vec3 eye = brain.eyePoint();
        // The line is picked by both ends: exactly from the eye, and to the watched point within a
        // millimetre.
        for (const DebugLine& line : debugLines().lines())
            if (line.from == eye && distance(line.to, brain.lastVisibleTargetPosition) < 1e-3f)
                return line.color;
        // Records the failure without leaving the lambda, which still has to return a colour.
        ADD_FAILURE() << "no sight line";
        return Color{};
    };
    brain.lastVisibleTargetPosition = {0, 1, 10};
    stepFrames(1);
    EXPECT_EQ(sightLineColour(), (Color{0, 1, 0, 1}));
    brain.lastVisibleTargetPosition = {0, 1, -30}; // through the wall
    stepFrames(1);
    EXPECT_EQ(sightLineColour(), (Color{1, 0, 0, 1}));
    brain.drawDebugGizmos = false;
    stepFrames(1);
    EXPECT_TRUE(debugLines().lines().empty());
}

} // namespace
} // namespace gw::test
