/*
 * Plays the shooter kit's player from the outside: the tests press keys, set axes or run console
 * commands, step the engine by frames or seconds, then read the weapons, the targets, the clock
 * and the hooks. They start from PlayerYard's rig at the origin, facing +z, with all five slots
 * owned and the rifle of slot 1 as the first weapon. Input takes effect as frames are stepped, and
 * a newly raised weapon needs its ready time before it shoots, so the waits between the steps are
 * part of each setup.
 */
#include <gtest/gtest.h>

#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/PlayerConsole.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/player_test_scene.h"

namespace gw::test {
namespace {

using Player = PlayerYard;

TEST_F(Player, HitScanDamageKillsTheTargetOnePressAtATime) {
    TargetBox& box = target({0, 1.7f, 8}); // straight ahead at eye height
    stepSeconds(0.5f);
    ASSERT_TRUE(inventory().selectWeapon(0)); // the pistol: 34 per shot, not automatic
    stepSeconds(0.5f);                        // past its ready time
    Weapon& pistol = inventory().current();

    input().press("fire"); // held: a pistol fires once per press
    stepSeconds(1.0f);
    input().release("fire");
    stepFrames(1);
    EXPECT_EQ(box.hits, 1);
    EXPECT_EQ(box.lastAttacker, rig.player);
    EXPECT_EQ(box.lastKind, DamageKind::Bullet);
    EXPECT_GE(pistol.fireReleaseTime, pistol.shootStartTime);

    // Each shot takes 34, so the box goes 100, 66, 32, 0: the held press above was the first hit
    // and the first two taps finish it. The third tap still spends a round, but TargetBox returns
    // early at zero hit points, so hits stays at 3.
    for (int i = 0; i < 3; ++i) {
        tapAndStep("fire");
        stepSeconds(0.3f);
    }
    EXPECT_EQ(box.hits, 3); // the third shot already killed it
    EXPECT_FLOAT_EQ(box.currentHitPoints(), 0);
    EXPECT_TRUE(box.isDead());
    EXPECT_EQ(pistol.bulletsLeft, pistol.magazineSize - 4);
    // The fourth bullet met the dead box as well: the weapon remembers what it struck, whether or
    // not the damage counted.
    EXPECT_EQ(pistol.lastHitObject.get(), &box.object());
}

TEST_F(Player, AutomaticFireKeepsItsRateAndReloadsAnEmptyMagazine) {
    target({0, 1.7f, 8});
    stepSeconds(1.0f);
    Weapon& rifle = inventory().current(); // slot 1, 0.1 s between shots, 30 rounds
    ASSERT_EQ(inventory().currentSlot, 1);
    input().press("fire");
    stepSeconds(1.0f);
    // One shot every 0.1 s makes 10 in a second; the tolerance of 1 covers where the frames fall
    // against that interval.
    EXPECT_NEAR(rifle.shotsFired, 10, 1);
    stepSeconds(2.5f); // empties the magazine, then the reload starts by itself
    EXPECT_EQ(rifle.shotsFired, 30);
    EXPECT_TRUE(rifle.reloading);
    // Let go before the reload ends, or the rifle would fire on from the fresh magazine and
    // bulletsLeft would no longer be 30.
    input().release("fire");
    stepSeconds(rifle.reloadTime + 0.1f);
    EXPECT_FALSE(rifle.reloading);
    EXPECT_EQ(rifle.bulletsLeft, 30);
    // The magazine is refilled from the reserve: 30 of the 150 go, 120 remain.
    EXPECT_EQ(rifle.ammo, 150 - 30);
}

TEST_F(Player, ShotsAreHeldBackWhileTheNewWeaponIsRaised) {
    TargetBox& box = target({0, 1.7f, 8});
    stepSeconds(1.0f);
    tapAndStep("4"); // slot 3, ready after 0.7 s
    EXPECT_EQ(inventory().currentSlot, 3);
    EXPECT_TRUE(inventory().switching);
    // Fire is held from before the weapon is ready: 0.5 s is short of 0.7 s, so nothing lands, and
    // 0.3 s more takes it past. No second press is needed, the held one starts the shooting.
    input().press("fire");
    stepSeconds(0.5f);
    EXPECT_EQ(box.hits, 0);
    stepSeconds(0.3f);
    EXPECT_GT(box.hits, 0);
    EXPECT_FALSE(inventory().switching);
}

TEST_F(Player, UnarmedSwingLandsAfterItsDelayWithinReach) {
    // The box is 1 m deep, so its near face is 0.8 m from the player's centre.
    TargetBox& near = target({0, 1.7f, 1.3f});
    stepSeconds(0.5f);
    inventory().setOwned(1, false);
    inventory().currentWeapon = rig.unarmed; // as the inventory does when nothing is owned
    // Setting currentWeapon directly goes round selectWeapon, so the test switches the object on
    // itself.
    rig.unarmed->object().setActive(true);
    stepSeconds(0.5f);
    tapAndStep("fire");
    // Checked one frame after the tap, because a blow that landed at once would also pass the
    // check after the delay.
    EXPECT_EQ(near.hits, 0);
    stepSeconds(0.3f);
    EXPECT_EQ(near.hits, 1);
    EXPECT_EQ(near.lastKind, DamageKind::Melee);
}

TEST_F(Player, TheLoadoutRunsOnWakeAndDecidesTheFirstWeapon) {
    struct Case {
        std::vector<int> owned;
        int first, expectedSlot; // -1: the bare hands
    };
    // Nothing owned gives the bare hands; an owned first weapon is taken as asked, even when a
    // lower slot is owned too (4 before 0); a first weapon that is not owned, slot 3 in the last
    // case, gives way to slot 0.
    const Case cases[] = {{{}, 0, -1}, {{2}, 2, 2}, {{4, 0}, 4, 4}, {{0, 1}, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        int calls = 0;
        // A second rig, ten metres to the side in the same scene as the fixture's own. The loadout
        // captures calls and c by reference, so it must not be run after this round of the loop.
        PlayerRig other = buildPlayerRig(*scene, {10, 1.05f, 0}, [&](WeaponInventory& inv) {
            ++calls;
            for (int slot : c.owned)
                inv.setOwned(slot, true);
            inv.firstWeapon = c.first;
        });
        EXPECT_EQ(calls, 1); // on wake, before the first frame
        stepFrames(1);
        EXPECT_EQ(other.inventory->currentSlot, c.expectedSlot);
        if (c.expectedSlot < 0) {
            EXPECT_EQ(other.inventory->currentWeapon.get(), other.unarmed);
        }
        // Selecting reports whether the slot is owned, and only the last case owns slot 1. The
        // count after it shows that a switch does not run the loadout again.
        EXPECT_EQ(other.inventory->selectWeapon(1),
                  std::find(c.owned.begin(), c.owned.end(), 1) != c.owned.end());
        EXPECT_EQ(calls, 1);
    }
    inventory().setOwned(7, true);
    EXPECT_TRUE(log.contains("no weapon slot 7"));
}

TEST_F(Player, TheWheelStepsThroughTheOwnedWeaponsGoingRound) {
    // Slots 1 and 3 are left out so that stepping has to skip gaps: down goes 0, 2, 4 and round to
    // 0, up goes back to 4 and then 2. The last entry, a wheel at rest, must leave slot 2 in hand.
    for (int slot = 0; slot < 5; ++slot)
        inventory().setOwned(slot, slot == 0 || slot == 2 || slot == 4);
    ASSERT_TRUE(inventory().selectWeapon(0));
    stepFrames(1);
    const struct {
        float wheel;
        int slot;
    } steps[] = {{-1, 2}, {-1, 4}, {-1, 0}, {1, 4}, {1, 2}, {0, 2}}; // down: next, up: the one before
    for (const auto& s : steps) {
        SCOPED_TRACE(s.wheel);
        // The axis keeps its value until it is set again, so it is turned for exactly one frame:
        // one frame is one step.
        engine.input().setAxis("Mouse Scroll Wheel", s.wheel);
        stepFrames(1);
        engine.input().setAxis("Mouse Scroll Wheel", 0);
        EXPECT_EQ(inventory().currentSlot, s.slot);
    }
}

TEST_F(Player, DeathWaitsEightTenthsOfGameTimeThenFailsAndFreezes) {
    int fails = 0;
    float timeScaleAtFail = -1;
    player().levelFailHook = [&] {
        ++fails;
        timeScaleAtFail = engine.time().timeScale;
        engine.setTimeScale(0.000001f); // as the level flow does
    };
    stepFrames(2);
    // Two hits of 60 take 100 to 40 and then past zero; the player dies on the second, and the hit
    // points stop at 0 instead of -20.
    player().applyDamage(60, {}, nullptr, DamageKind::Bullet);
    EXPECT_FALSE(player().dead);
    player().applyDamage(60, {}, nullptr, DamageKind::Bullet);
    EXPECT_TRUE(player().dead);
    EXPECT_FLOAT_EQ(player().hitPoints, 0);
    const double diedAt = engine.time().time;

    // The delay is counted in game time from the death. The loop checks each frame up to 0.78 s,
    // and the three frames after it, 0.05 s, carry the clock past 0.8 s.
    while (engine.time().time < diedAt + 0.78) {
        stepFrames(1);
        ASSERT_EQ(fails, 0);
    }
    stepFrames(3);
    EXPECT_EQ(fails, 1);
    EXPECT_FLOAT_EQ(timeScaleAtFail, 1);
    // The hook left the scale at 0.000001, which is not float-equal to 0, so this holds only if
    // time is stopped outright after the hook. The easing leaves a scale of exactly 0 alone, hence
    // no change over the two seconds below.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0); // frozen, not eased back
    stepSeconds(2.0f);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0);
    // Damage to a dead player must not call the fail hook a second time.
    player().applyDamage(10, {}, nullptr, DamageKind::Bullet);
    EXPECT_EQ(fails, 1);
}

TEST_F(Player, GodModeTakesNoDamage) {
    std::string out, error;
    ASSERT_TRUE(playerGodCommand({"on"}, out, error));
    player().applyDamage(500, {}, nullptr, DamageKind::Explosion);
    EXPECT_FLOAT_EQ(player().hitPoints, 100);
    // Switched off again to show that damage then counts as before: 100 - 5 = 95.
    ASSERT_TRUE(playerGodCommand({"off"}, out, error));
    player().applyDamage(5, {}, nullptr, DamageKind::Explosion);
    EXPECT_FLOAT_EQ(player().hitPoints, 95);
}

TEST_F(Player, BulletTimeEasesTheTimeScaleBackToOne) {
    stepFrames(1);
    struct Case {
        float start;
        bool enabled;
        float after1; // after one 1/60 s frame
    };
    const float dt = 1.0f / 60.0f;
    const Case cases[] = {
        {0.5f, true, 0.5f + 3 * 0.5f * dt}, // rises by 3 x the frame's game time
        {0.96f, true, 1.0f},                // 0.96 + 0.048 is within 0.05 of 1: exactly 1
        {0.0f, true, 0.0f},                 // a frozen game stays frozen
        {0.5f, false, 0.5f},
        {1.5f, true, 1.5f}, // only slow time is eased
    };
    // Each case sets both the flag and the scale, so nothing carries over from the one before. At
    // 0.5 the frame's game time is 0.5 / 60 s; three times that is 0.025, which gives 0.525.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        player().bulletTime = c.enabled;
        engine.setTimeScale(c.start);
        stepFrames(1);
        EXPECT_NEAR(engine.time().timeScale, c.after1, 1e-5f);
    }
    // From the near stop of a level's end: monotonic, ends exactly at 1, about 4.6 s of real time.
    player().bulletTime = true;
    engine.setTimeScale(0.000001f);
    float last = 0;
    int frames = 0;
    // Each frame multiplies the scale by 1 + 3 / 60 = 1.05, so the climb from 0.000001 to 0.95,
    // where it snaps to 1, takes about 280 frames or 4.7 s. The limit of 1000 frames ends the loop
    // if the easing ever stalls.
    while (engine.time().timeScale < 1 && frames < 1000) {
        stepFrames(1);
        ASSERT_GE(engine.time().timeScale, last);
        last = engine.time().timeScale;
        ++frames;
    }
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_NEAR(frames * dt, 4.6f, 0.3f);
}

// A companion-like brain and a registry, standing in for the NPC side through its hooks.
class CommandableNpc : public Behaviour, public NpcCommandTarget {
  public:
    bool accepts = true;
    int commands = 0;
    bool acceptsPlayerCommand() const override { return accepts; }
    void commandFromPlayer() override { ++commands; }
};
class GroupRegistry : public Behaviour, public NpcGroupCommand {
  public:
    std::vector<Vec3> moves;
    void groupMove(Vec3 point) override { moves.push_back(point); }
};

TEST_F(Player, UseCommandsACompanionOncePerPressOrMovesTheGroupToTheGround) {
    Object& npc = box("Companion", {0, 1.7f, 4}, {0.6f, 2, 0.6f}, kNpcLayer);
    CommandableNpc& brain = npc.addComponent<CommandableNpc>();
    GroupRegistry& registry = create(kNpcRegistryObjectName).addComponent<GroupRegistry>();
    stepFrames(2);

    input().press("use"); // held for many frames: one command
    stepFrames(10);
    input().release("use");
    stepFrames(1);
    EXPECT_EQ(brain.commands, 1);
    tapAndStep("use");
    EXPECT_EQ(brain.commands, 2);
    EXPECT_TRUE(registry.moves.empty());

    // An NPC in view that refuses still uses up the press: it gets no command, and the group is
    // not sent anywhere either.
    brain.accepts = false; // e.g. an enemy, or a friend that does not follow on use
    tapAndStep("use");
    EXPECT_EQ(brain.commands, 2);
    EXPECT_TRUE(registry.moves.empty());

    std::string out, error;
    // Looking 40 degrees down from 1.7 m, the view meets the ground about 2 m ahead (1.7 / tan
    // 40), in front of the companion at 4 m.
    ASSERT_TRUE(playerLookCommand({"0", "40"}, out, error)); // down at the ground
    stepFrames(2);
    tapAndStep("use");
    ASSERT_EQ(registry.moves.size(), 1u);
    EXPECT_NEAR(registry.moves[0].y, 0.0f, 0.01f);
    EXPECT_GT(registry.moves[0].z, 1.0f);

    box("Crate", {0, 0.5f, 2.5f}, {2, 1, 1}, 9); // neither ground nor an NPC: nothing
    tapAndStep("use");
    EXPECT_EQ(registry.moves.size(), 1u);
}

TEST_F(Player, ConsoleCommandsDriveTheInputAndRejectBadArguments) {
    stepSeconds(0.5f);
    std::string out, error;
    ASSERT_TRUE(playerMoveCommand({"0", "1"}, out, error));
    ASSERT_TRUE(playerSprintCommand({}, out, error));
    // The move and sprint inputs stay on after their commands return, so a second of stepping
    // covers the sprint's 7 m.
    stepSeconds(1.0f);
    EXPECT_TRUE(walker().sprintActive);
    EXPECT_NEAR(position().z, 7.0f, 0.3f);
    ASSERT_TRUE(playerSprintCommand({"off"}, out, error));
    ASSERT_TRUE(playerMoveCommand({"0", "0"}, out, error));
    ASSERT_TRUE(playerCrouchCommand({}, out, error));
    ASSERT_TRUE(playerAimCommand({"on"}, out, error));
    ASSERT_TRUE(playerLookCommand({"90", "0"}, out, error));
    stepFrames(3);
    EXPECT_TRUE(walker().crouched);
    EXPECT_TRUE(player().zoomed);
    EXPECT_NEAR(rig.player->transform().eulerAngles().y, 90.0f, 0.5f);

    ASSERT_TRUE(playerInspectCommand({}, out, error));
    // The fragments are matched as text, so the number format and the key order within ammo count
    // too. The ammunition is still complete because no shot was fired.
    for (const char* part :
         {"\"stance\":\"crouched\"", "\"hitPoints\":100.0", "\"weapon\":\"Rifle\"", "\"slot\":1",
          "\"owned\":[0,1,2,3,4]", "\"ammo\":{\"magazine\":30,\"reserve\":150}", "\"aiming\":true",
          "\"thirdPerson\":false", "\"position\":["})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;

    using Command = bool (*)(const PlayerConsoleArgs&, std::string&, std::string&);
    // The rows cover too few and too many arguments, numbers out of range (2 on a move axis, 95
    // degrees of pitch, a lean of -1.5) and words that are not understood.
    const std::pair<Command, PlayerConsoleArgs> bad[] = {
        {playerMoveCommand, {"1"}},
        {playerMoveCommand, {"2", "0"}},
        {playerMoveCommand, {"x", "0"}},
        {playerLookCommand, {"0", "95"}},
        {playerAimCommand, {"maybe"}},
        {playerLeanCommand, {"-1.5"}},
        {playerGodCommand, {}},
        {playerFireCommand, {"now"}},
        {playerSprintCommand, {"on", "off"}},
        {playerInspectCommand, {"verbose"}},
    };
    for (const auto& [command, args] : bad) {
        // Cleared each time, or the message of the command before would satisfy the second check.
        error.clear();
        EXPECT_FALSE(command(args, out, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
} // namespace gw::test
