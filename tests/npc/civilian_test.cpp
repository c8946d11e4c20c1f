// The civilian brain: what it shares with the soldier brain and every difference between them.
#include <functional>
#include <string>
#include <vector>

#include "npc/CivilionAI.h"
#include "npc_scene.h"
#include "platform/math/MathUtil.h"

namespace gw::test {
namespace {

// Runs CivilionAI and the soldier's AI through the same situations on a like-built person and
// compares what comes out. Both are handled through pointers to their common base AICore, so one
// loop body serves either kind in the table tests. Those loops destroy the NPC at the end of a
// case and step one frame before the next is built, so that cases do not meet each other.
class NpcCivilians : public NpcYard {
  protected:
    // A civilian built like a soldier, with CivilionAI as its brain; `soldierBrainToo` also puts a
    // (switched off) AI on the object, as a scene may.
    CivilionAI& civilian(std::string name, Vec3 at, float yaw = 0,
                         const std::function<void(CivilionAI&)>& configure = {},
                         bool soldierBrainToo = false) {
        return person<CivilionAI>(std::move(name), at, yaw, configure, [&](Object& o) {
            // Added switched off, so that it is there for the registry to find but does not drive
            // the NPC.
            if (soldierBrainToo) o.addComponent<AI>().setEnabled(false);
        });
    }
    // Hearing looks at the time the shot started, so setting that is enough and nothing is really
    // fired.
    void playerFires() { weapon().shootStartTime = now(); }
    static Vec3 at(const AICore& brain) { return brain.transform().position(); }
};

TEST_F(NpcCivilians, AFactionTwoWatcherHearsAShotAt20mAndRunsAtThePlayer) {
    struct Case {
        const char* what;
        bool civilian;
        int faction;
        bool hears;
        float attackRangeAfter;
    };
    const Case cases[] = {
        {"civilian of faction 2", true, 2, true, 30},
        {"civilian of faction 1", true, 1, false, 30},
        {"soldier raising its range on hearing", false, 2, true, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AICore* brain = nullptr;
        if (c.civilian)
            brain = &civilian("Listener", {20, 0, -40}, 0, [&](CivilionAI& b) { b.factionNum = c.faction; });
        else
            brain = &npc("Listener", {20, 0, -40}, 0, [&](AI& b) {
                b.factionNum = c.faction;
                b.isIncreaseRange = true;
            });
        stepSeconds(1.5f);
        ASSERT_STREQ(brain->rootRoutine(), "StandWatch");
        playerFires();
        stepSeconds(1);
        EXPECT_EQ(brain->heardPlayer, c.hears);
        // A civilian hears the shot but keeps its range of 30; the soldier here has the range
        // setting on and goes to 60.
        EXPECT_EQ(brain->attackRange, c.attackRangeAfter);
        if (c.hears) {
            EXPECT_EQ(brain->target.get(), rig.player);
            EXPECT_TRUE(stepUntil(3, [&] {
                // It starts 20 m from this point, so it has to come more than 3 m closer.
                return distance(flat(at(*brain)), {0, 0, -40}) < 17;
            })) << "it runs at the player";
        } else {
            EXPECT_FALSE(brain->target);
            EXPECT_LT(distance(flat(at(*brain)), {20, 0, -40}), 0.5f);
        }
        engine.destroy(brain->object());
        // Puts the shot well into the past; otherwise the next listener could hear it before it is
        // meant to.
        weapon().shootStartTime = -10;
        stepFrames(1);
    }
}

TEST_F(NpcCivilians, APatrollingCivilianBesideTheShootingPlayerKeepsPatrolling) {
    WaypointGroup& group = route({{3, 0, -40}, {3, 0, -30}, {12, 0, -30}});
    // Inside this test the name walker hides the fixture's walker().
    CivilionAI& walker = civilian("Stroller", {3, 0, -41}, 0, [&](CivilionAI& b) {
        b.factionNum = 2;
        b.waypointGroup = group;
        // The legs are 1 m, 10 m and 9 m, 20 m in all or about 6.7 s at this speed, so the end of
        // the route is reached well within the time.
        b.walkSpeed = 3;
    });
    stepSeconds(1.5f);
    playerFires();
    std::vector<int> visited;
    stepUntil(12, [&] {
        const int n = group.indexOf(walker.curWayPoint.get()) + 1;
        // The check for empty comes first, as back() needs an element.
        if (visited.empty() || visited.back() != n) visited.push_back(n);
        return false;
    });
    EXPECT_FALSE(walker.heardPlayer);
    EXPECT_FALSE(walker.target);
    EXPECT_STREQ(walker.rootRoutine(), "Patrol");
    EXPECT_GE(visited.size(), 3u) << "it walked on along its route";
}

TEST_F(NpcCivilians, RegistersTheSoldierBrainOnItsObjectOrNothing) {
    // Counted first, so the test holds whatever the scene has already registered.
    const std::size_t before = registry->liveCount();
    civilian("Alone", {5, 0, 0});
    stepFrames(1);
    EXPECT_EQ(registry->liveCount(), before);

    CivilionAI& paired = civilian("Paired", {-5, 0, 0}, 0, {}, true);
    stepFrames(1);
    ASSERT_EQ(registry->liveCount(), before + 1);
    // The entry is the AI component, although it is switched off; the CivilionAI beside it adds
    // none, as the count of one more shows.
    EXPECT_TRUE(registry->contains(*paired.object().getComponent<AI>()));
}

TEST_F(NpcCivilians, ACivilianFollowingOnUseDoesNotFollowAndTakesNoCommand) {
    CivilionAI& brain = civilian("Bystander", {0, 0, -36}, 180, [](CivilionAI& b) { b.followOnUse = true; });
    stepSeconds(1);
    // A soldier brain with the same setting starts following within its first frames.
    EXPECT_FALSE(brain.followPlayer);
    EXPECT_FALSE(brain.object().getComponent<NpcCommandTarget>())
        << "the use action finds nothing to command";
    EXPECT_FALSE(brain.object().getComponent<NpcBrain>()) << "nor does the rest of the kit";
}

TEST_F(NpcCivilians, FootstepsSoundForWalkingCiviliansOnly) {
    struct Case {
        const char* what;
        bool civilian;
        bool walks;
        bool heard;
    };
    const Case cases[] = {{"walking civilian", true, true, true},
                          {"standing civilian", true, false, false},
                          {"walking soldier", false, true, false}};
    const std::vector<AudioClipPtr> steps = {synth::footstep(0), synth::footstep(1)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AICore* brain = nullptr;
        if (c.civilian)
            brain = &civilian("Walker", {10, 0, 0}, 0, [&](CivilionAI& b) { b.footSteps = steps; });
        else
            brain = &npc("Walker", {10, 0, 0}, 0, [&](AI& b) { b.footSteps = steps; });
        stepFrames(1);
        // Moving the post 25 m away is what makes the NPC walk; without it a watcher stays where
        // it is.
        if (c.walks) brain->startPosition = {10, 0, 25};
        // The silent cases use up the full 3 s. The soldier walks without sound because its brain
        // does not start the footstep routine.
        EXPECT_EQ(stepUntil(3, [&] { return brain->footstepsFx->isPlaying(); }), c.heard);
        engine.destroy(brain->object());
        stepFrames(1);
    }
}

TEST_F(NpcCivilians, AWatchingCivilianTakesNoRegistryTargets) {
    npc("Friend", {10, 0, 5});
    // The soldier is the control: it shows that the friend is there to be taken as a target.
    AI& soldier = npc("Soldier", {10, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    CivilionAI& civ = civilian("Civilian", {12, 0, 0}, 0, [](CivilionAI& b) { b.factionNum = 2; });
    stepSeconds(2);
    EXPECT_TRUE(soldier.target) << "the soldier's query hands it the friend";
    EXPECT_FALSE(civ.target);
    EXPECT_EQ(civ.attackedTime, -16);
}

TEST_F(NpcCivilians, AHuntingCivilianShootsWhereAnIsCivilionSoldierDoesNot) {
    struct Case {
        const char* what;
        bool civilianBrain;
        bool shoots;
    };
    const Case cases[] = {{"CivilionAI", true, true}, {"AI with IsCivilion", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AICore* brain = nullptr;
        if (c.civilianBrain)
            brain = &civilian("Hunter", {0, 0, -30}, 180, [](CivilionAI& b) { b.huntPlayer = true; });
        else
            brain = &npc("Hunter", {0, 0, -30}, 180, [](AI& b) {
                b.huntPlayer = true;
                b.IsCivilion = true;
            });
        NpcAttack& weapon = *brain->object().getComponent<NpcAttack>();
        // The outcome is stored, since one case expects the wait to run out.
        const bool fired = stepUntil(6, [&] { return weapon.shotsFired > 0; });
        EXPECT_EQ(fired, c.shoots);
        EXPECT_EQ(brain->factionNum, 2);
        // Both end up in the attack routine, so the shot is the difference and not the decision to
        // attack.
        EXPECT_STREQ(brain->rootRoutine(), "AttackTarget");
        engine.destroy(brain->object());
        stepFrames(1);
    }
}

} // namespace
} // namespace gw::test
