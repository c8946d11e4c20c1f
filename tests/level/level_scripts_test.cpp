// The small level scripts: the standalone countdown, the key pause, the dropping arrow, the waypoint
// walker, the health fills, the close-range reaction, the gun lookup and the weapon ray probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraControl.h"
#include "level/EnemyAI.h"
#include "level/EnemyHealth.h"
#include "level/PlayerHealth.h"
#include "level/Raycaster.h"
#include "level/civilianHitScript.h"
#include "level_scene.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"
#include "scenes/LevelScripts.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

// One frame of the 60 fps loop, used below as the unit for time tolerances.
constexpr float kFrame = 1.0f / 60.0f;

using LevelScriptsTest = LevelSceneTest;

TEST_F(LevelScriptsTest, TimerCountsDownRollsOverAndFailsTheLevelOnceAtZero) {
    startLevel(3);
    press("skipObjective");
    // Starts at 1:2, but the first text checked is already 1:1, since a tick falls in the very
    // first frame.
    Handle<Timer> timer = scenes::buildLevelTimer(engine.activeScene(), named("GameplayCanvas"), 1, 2);
    // The first tick comes at once, then one a second.
    const char* const texts[] = {"1:1", "1:0", "0:59", "0:58"};
    for (const char* text : texts) {
        stepFrames(1);
        EXPECT_EQ(timer->timerTxt->text(), text);
        // With the single frame above, each round lasts exactly one second, so every check falls
        // on the frame of a tick: 1:1, 1:0, 0:59, 0:58. Stepping a full second here would drift
        // one frame further with every round.
        stepSeconds(1 - kFrame);
    }
    EXPECT_FALSE(shown(hud().failPanel));

    // Shortens the wait: from 0:2 the next two ticks show 0:1 and then 0:0, which is where the
    // level fails.
    timer->minutes = 0;
    timer->seconds = 2;
    stepSeconds(2);
    EXPECT_EQ(timer->timerTxt->text(), "0:0");
    EXPECT_TRUE(shown(hud().failPanel));
    // On into negative seconds, failing nothing more even with the panel gone.
    hud().failPanel->setActive(false);
    // Puts game time at normal speed again, so the three seconds that follow hold three ticks,
    // down to 0:-3.
    engine.setTimeScale(1);
    stepSeconds(3);
    EXPECT_EQ(timer->timerTxt->text(), "0:-3");
    EXPECT_FALSE(shown(hud().failPanel));
    // Counts over the whole test, since the log is not cleared; a second failure below zero would
    // make it 2.
    int fails = 0;
    for (const LogLine& line : log.lines())
        fails += line.text == "fail";
    EXPECT_EQ(fails, 1);
}

TEST_F(LevelScriptsTest, EscapePausesOverTheHudPauseAndResumesWithoutClosingIt) {
    startLevel(2);
    press("skipObjective");
    // With the HUD's own PauseUnPause left enabled, one tap of escape would be handled by two
    // scripts.
    named("timerPanal").getComponent<PauseUnPause>()->setEnabled(false); // only the key pause built here
    Handle<PauseUnPause> keys = scenes::buildKeyPause(engine.activeScene(), named("GameplayCanvas"));
    stepFrames(1);
    press("pause");
    ASSERT_TRUE(shown(hud().pausePanel));
    ASSERT_EQ(engine.time().timeScale, 0.0f);

    // A tap is seen by the scripts in the next frame, so each one is followed by a step before the
    // checks.
    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_TRUE(keys->pause);
    EXPECT_TRUE(shown(keys->pauseMenu));
    EXPECT_EQ(engine.time().timeScale, 0.0f);

    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_FALSE(keys->pause);
    EXPECT_FALSE(shown(keys->pauseMenu));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_TRUE(shown(hud().pausePanel)); // the HUD's pause and its clock flag are untouched
    // Despite its name, isStopTime is true while the level clock runs: the tests here find it true
    // in play and after a resume, and false under the HUD's pause.
    EXPECT_FALSE(manager().isStopTime);
}

TEST_F(LevelScriptsTest, EscapeInPlayPausesWithTheHudPanelAndPausesAgainAfterItsResume) {
    startLevel(2);
    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_FALSE(shown(hud().pausePanel)) << "not during the briefing";
    press("skipObjective");
    // The second round matters because the pause ends through the HUD's button and not through the
    // key. If the key script still held itself paused, the next escape would resume instead of
    // pausing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        engine.input().tap("escape");
        stepFrames(1);
        ASSERT_TRUE(shown(hud().pausePanel));
        EXPECT_EQ(engine.time().timeScale, 0.0f);
        press("resume");
        stepFrames(1);
        EXPECT_FALSE(shown(hud().pausePanel));
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        EXPECT_TRUE(manager().isStopTime);
    }
    // Once the level is over the key no longer pauses.
    manager().levelFail();
    engine.input().tap("escape");
    stepFrames(1);
    EXPECT_FALSE(shown(hud().pausePanel));
}

// Entries are gathered for 0.1 s, after which the trigger switches itself off; each enemy gathered
// by then gets its own delayed reaction.
TEST_F(LevelScriptsTest, TwoEnemiesWithinTheFirstTenthOfASecondEachGetTheirReaction) {
    startLevel(3);
    press("skipObjective");
    Scene& scene = engine.activeScene();
    Object& player = *manager().character;
    Handle<PlayerActivities> zone = scenes::buildCloseRangeZone(scene, player, 1.2f, 5);
    SphereCollider& trigger = *zone->object().getComponent<SphereCollider>();
    // One state and one flag are enough, because the test watches only when the flag rises and
    // falls.
    auto graph = AnimationGraph::build(
        {.parameters = {{"isBigBlowDeath", AnimationParameterType::Bool}}, .states = {{.name = "Idle"}}});
    const auto enemy = [&](const char* name) -> AnimationController& {
        Object& o = scene.createObject(name);
        o.setTag("Enemy");
        // Parks the enemies 20 units away, well outside the zone, until walkIn() puts them 0.5
        // from the player.
        o.transform().setPosition(player.transform().position() + Vec3{20, 0, 0});
        o.addComponent<CapsuleCollider>(0.4f, 1.8f);
        return o.addComponent<AnimationController>(graph);
    };
    AnimationController* enemies[] = {&enemy("Enemy1"), &enemy("Enemy2"), &enemy("Enemy3")};
    // Stands within reach of the zone from the start but has no "Enemy" tag. If it set the zone
    // off, the trigger would be disabled before the first enemy arrives and the times below would
    // not fit.
    Object& civilian = scene.createObject("Civilian");
    civilian.transform().setPosition(player.transform().position() + Vec3{0, 0, 0.5f});
    civilian.addComponent<CapsuleCollider>(0.4f, 1.8f);
    // Lets the colliders settle, and the civilian's overlap take place, before the timing begins.
    stepFrames(2);

    const auto walkIn = [&](int i) {
        enemies[i]->transform().setPosition(player.transform().position() + Vec3{0.5f, 0, 0});
    };
    // Frame-by-frame: when each enemy's flag goes up and down, in game seconds after the first entry.
    float upAt[3] = {-1, -1, -1}, downAt[3] = {-1, -1, -1};
    const float atk = manager().atkTime;
    const double begin = engine.time().time;
    walkIn(0);
    // 90 frames make 1.5 s. The second enemy enters at 4/60 = 0.067 s, inside the 0.1 s window,
    // and the third at 20/60 = 0.33 s, after it. The trigger is checked at 11/60 = 0.18 s, between
    // the two.
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 4) walkIn(1);  // still within the first 0.1 s
        if (frame == 20) walkIn(2); // after the trigger went off
        stepFrames(1);
        if (frame == 10) {
            EXPECT_FALSE(trigger.isEnabled());
        }
        const float t = static_cast<float>(engine.time().time - begin);
        for (int i = 0; i < 3; ++i) {
            const bool up = enemies[i]->getBool("isBigBlowDeath");
            // -1 means "not seen yet", so only the first rise is recorded, and a fall counts only
            // after a rise.
            if (up && upAt[i] < 0) upAt[i] = t;
            if (!up && upAt[i] >= 0 && downAt[i] < 0) downAt[i] = t;
        }
    }
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const float entered = i == 0 ? 0 : 4 * kFrame;
        // Each enemy's delay runs from its own entry: the second is expected 0.067 s after the
        // first, not together with it.
        EXPECT_NEAR(upAt[i], entered + 0.1f + atk, 3 * kFrame);
        EXPECT_NEAR(downAt[i] - upAt[i], 0.1f, 2 * kFrame);
    }
    // Still -1, so the third enemy's flag never rose during the 90 frames.
    EXPECT_LT(upAt[2], 0);
    // The scene arms the zone again 5 s after it went off.
    stepSeconds(3);
    // The loop took 1.5 s, so this is 4.5 s after the first entry. The zone went off at about 0.1
    // s and is due again at about 5.1 s; the next check, at 5.5 s, lies just past that.
    EXPECT_FALSE(trigger.isEnabled());
    stepSeconds(1);
    EXPECT_TRUE(trigger.isEnabled());
}

TEST_F(LevelScriptsTest, RaycasterSendsHitByRayToWhatTheArmedWeaponAimsAtWithin100Units) {
    startLevel(3);
    press("skipObjective");
    Scene& scene = engine.activeScene();
    Object& camera = named("Main Camera");
    camera.addComponent<CameraControl>().playerObj = manager().character;

    // Stands in for whatever a shot may reach: the call is exposed under the name "HitByRay", and
    // the recorder counts how often it arrives.
    struct Recorder : Behaviour {
        Recorder() { exposeCall("HitByRay", &Recorder::hit); }
        void hit() { ++hits; }
        int hits = 0;
    };
    Object& target = scene.createObject("Target");
    target.addComponent<BoxCollider>(Vec3{6, 6, 1});
    Recorder& recorder = target.addComponent<Recorder>();
    Raycaster& probe = scene.createObject("Raycaster").addComponent<Raycaster>();
    probe.wepBehav = named("Pistol").getComponent<Weapon>();
    stepFrames(2);
    // The probe fills in its own references once running, so this is asserted before they are
    // compared.
    ASSERT_TRUE(probe.scriptLoaded);
    EXPECT_EQ(probe.weaponObj.get(), &named("Weapon Holder"));
    EXPECT_EQ(probe.PlayerWeaponsComponent.get(), named("Weapon Holder").getComponent<WeaponInventory>());

    const struct {
        float distance;
        const char* weapon;
        bool hit;
    } cases[] = {{10, "Pistol", true}, {99, "Pistol", true}, {101, "Pistol", false}, {10, "Unarmed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weapon << " at " << c.distance);
        const Transform& view = camera.transform();
        // The box is 1 deep, so moving its centre back by 0.5 puts the near face at exactly
        // c.distance. At 99 the face is within the 100 units; at 101 it is just beyond.
        target.transform().setPosition(view.position() + view.forward() * (c.distance + 0.5f));
        // Turns the thin side towards the camera; with any other facing the half depth added above
        // would not match the distance to the surface.
        target.transform().setForward(view.forward());
        probe.wepBehav = named(c.weapon).getComponent<Weapon>();
        recorder.hits = 0;
        stepFrames(1);
        // Checks for at least one call, since the number of rays sent in a frame is not what is
        // being tested.
        EXPECT_EQ(recorder.hits > 0, c.hit);
    }
}

// For scripts that need no level flow: the objects are created straight in the fixture's scene,
// without the gameplay build list.
class ScriptsTest : public EngineFixture {};

TEST_F(ScriptsTest, ArrowSinksAlongItsOwnAxesDuringItsFirstSecondOnly) {
    const struct {
        float roll;
        float dropped; // change in height after its first second
    } cases[] = {{0, -1}, {90, 1}, {180, -1}};
    // The heights follow -cos(2 * roll): -1 at 0, +1 at 90 and -1 at 180 degrees. A drop turned
    // only once by the roll would give 0 at 90 and +1 at 180, so a change to how the arrow applies
    // its rotation shows up here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roll);
        Handle<ArrowPointing> arrow = scenes::buildArrow(*scene, nullptr, {0, 5, 0});
        Transform& t = arrow->transform();
        t.setEulerAngles({0, 0, c.roll});
        // Runs twice as long as the movement lasts: an arrow that kept sinking would end at -2
        // instead of -1.
        stepSeconds(2);
        EXPECT_NEAR(t.position().y - 5, c.dropped, 2 * kFrame);
        const Vec3 settled = t.position();
        // Switching the object off and on must not start a new first second, so the position is
        // compared exactly, without a tolerance.
        arrow->object().setActive(false);
        stepFrames(1);
        arrow->object().setActive(true);
        stepSeconds(1);
        EXPECT_EQ(t.position(), settled);
        engine.destroy(arrow->object());
    }
}

TEST_F(ScriptsTest, EnemyAIGoesOnFromWaypoint3ToWaypoint0AndCyclesThroughTheFirstFour) {
    Object& ground = create("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    auto& floor = ground.addComponent<BoxCollider>(Vec3{60, 1, 60});
    floor.setStatic(true);
    floor.setNavArea(NavArea::Walkable);
    // Has to follow the floor's static and walkable settings, which the mesh is built from, and
    // come before the agent needs it.
    engine.system<NavSystem>().rebuild();

    std::vector<Handle<Object>> waypoints;
    // The fifth point lies on the same floor, which reaches 30 units each way, so it is left out
    // by the walker's choice and not because it cannot be reached.
    const Vec3 corners[] = {{-4, 0, -4}, {4, 0, -4}, {4, 0, 4}, {-4, 0, 4}, {0, 0, 20}};
    for (int i = 0; i < 5; ++i) { // a fifth the walker never visits
        Object& w = create("Waypoint" + std::to_string(i));
        w.transform().setPosition(corners[i]);
        waypoints.emplace_back(w);
    }
    Object& walker = create("Walker");
    walker.transform().setPosition(corners[3]);
    NavAgent& agent = walker.addComponent<NavAgent>();
    EnemyAI& ai = walker.addComponent<EnemyAI>();
    ai.target = waypoints;
    stepFrames(1);
    ASSERT_EQ(ai.agent.get(), &agent);
    // The starting waypoint is not fixed, only its range, so the test sets it by hand below.
    EXPECT_GE(ai.currentTarget, 0);
    EXPECT_LE(ai.currentTarget, 3);

    ai.currentTarget = 3; // standing on waypoint 3
    // The walker may already have moved towards its first target; warping it back makes waypoint 3
    // count as reached in the next frame.
    agent.warp(corners[3]);
    stepFrames(1);
    EXPECT_EQ(ai.currentTarget, 0);
    EXPECT_NEAR(agent.destination().x, corners[0].x, 0.1f);
    EXPECT_NEAR(agent.destination().z, corners[0].z, 0.1f);

    std::vector<int> visited{ai.currentTarget};
    for (int frame = 0; frame < 60 * 20; ++frame) {
        stepFrames(1);
        // Records changes only, so the list holds the order of targets and not one entry per
        // frame.
        if (ai.currentTarget != visited.back()) visited.push_back(ai.currentTarget);
    }
    // Five entries are the least that show the wrap: 0, 1, 2, 3 and then 0 again.
    ASSERT_GE(visited.size(), 5u);
    for (std::size_t i = 0; i < visited.size(); ++i)
        EXPECT_EQ(visited[i], static_cast<int>(i % 4)) << i;
}

TEST_F(ScriptsTest, HealthBarsFillToTheShareLeft) {
    Object& enemyBar = create("EnemyBar");
    Image& enemyFill = enemyBar.addComponent<Image>();
    EnemyHealth& enemy = enemyBar.addComponent<EnemyHealth>();
    Object& playerBar = create("PlayerBar");
    Image& playerFill = playerBar.addComponent<Image>();
    PlayerHealth& player = playerBar.addComponent<PlayerHealth>();
    // The last two rows cover health outside its range: 130 of 100 shows a full bar and -5 an
    // empty one.
    const struct {
        float ch, mh, fill;
    } cases[] = {{50, 100, 0.5f}, {0, 100, 0}, {100, 100, 1}, {130, 100, 1}, {-5, 100, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "/" << c.mh);
        enemy.showCurrentHealth(c.ch, c.mh);
        player.showCurrentHealth(c.ch, c.mh);
        EXPECT_FLOAT_EQ(enemyFill.fillAmount(), c.fill);
        EXPECT_FLOAT_EQ(playerFill.fillAmount(), c.fill);
    }
}

TEST_F(ScriptsTest, CivilianHitScriptFindsTheGunWhenEnabledAndPublishesItself) {
    Object& gun = create("Gun");
    gun.setTag("gun");
    Weapon& weapon = gun.addComponent<Weapon>();
    civilianHitScript& script = create("Civilian").addComponent<civilianHitScript>();
    // Checked before any frame has run, so the lookup must happen as the component is added; the
    // gun has to exist and be tagged by then.
    EXPECT_EQ(script.wepBehav.get(), &weapon);
    stepFrames(1);
    EXPECT_EQ(civilianHitScript::instance.get(), &script);

    // Without a gun the enable callback ends with the engine's error; the game goes on.
    gun.setActive(false);
    // Switching off and on runs the enable callback a second time, now with the only tagged object
    // inactive.
    script.setEnabled(false);
    script.setEnabled(true);
    EXPECT_GE(log.count(LogLevel::Error), 1);
    engine.destroy(script.object());
    // The destruction is given a frame to take effect before the published instance is expected to
    // be empty.
    stepFrames(1);
    EXPECT_FALSE(civilianHitScript::instance);
}

} // namespace
} // namespace gw::test
