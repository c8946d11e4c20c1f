// The per-level set-up after the objective, the player controls and the weapon loadout.
#include <gtest/gtest.h>

#include <set>

#include "common/ProgressKeys.h"
#include "level_scene.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/store/SettingsSystem.h"

namespace gw::test {
namespace {

using LevelsManagerTest = LevelSceneTest;

TEST_F(LevelsManagerTest, NothingIsSetUpBeforeTheObjectiveIsDismissed) {
    startLevel(4);
    run(1);
    EXPECT_EQ(loader().levelNo, 4);
    EXPECT_TRUE(shown(hud().objectivPanel));
    EXPECT_FALSE(shown(hud().timerPanal));
    EXPECT_FALSE(shown(manager().minimapTarget));
    for (const Handle<Object>& level : loader().levels)
        EXPECT_FALSE(shown(level));
    // The player must still stand where the rig was built, at x 0 and z 0; no spawn point shares
    // that x.
    const Vec3 at = manager().character->transform().position();
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.z, 0);
    EXPECT_EQ(loader().enemyLimit, 0);
    EXPECT_EQ(loader().limitText->text(), "");
}

// Each row loads the gameplay scene anew, so nothing shown by one level carries over to the next.
// Level 3, for example, must show only content 2, put the player at spawn 2 (x 25, z 20) and
// display "4/".
TEST_F(LevelsManagerTest, EachLevelGetsItsQuotaContentSpawnAndScenery) {
    const struct {
        int level, quota;
        bool limitShow, bank, upperHall, lowerHall;
    } cases[] = {
        {1, 1, false, false, true, true},  {2, 3, true, true, false, false}, {3, 4, true, true, false, false},
        {4, 4, true, true, false, true},   {5, 5, true, true, true, true},   {6, 4, true, true, true, true},
        {7, 6, true, false, true, true},   {8, 6, true, false, true, true},  {9, 6, true, false, true, true},
        {10, 11, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        startLevel(c.level);
        press("skipObjective");
        EXPECT_EQ(loader().enemyLimit, c.quota);
        EXPECT_EQ(loader().limitText->text(), std::to_string(c.quota) + "/");
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(shown(loader().levels[i]), i == c.level - 1) << "content " << i;
        // Height is left out of the comparison; x and z are enough to identify the spawn point.
        const Vec3 at = manager().character->transform().position();
        EXPECT_FLOAT_EQ(at.x, spawnPosition(c.level - 1).x);
        EXPECT_FLOAT_EQ(at.z, spawnPosition(c.level - 1).z);
        EXPECT_EQ(shown(loader().limitShow), c.limitShow);
        EXPECT_EQ(shown(loader().bankBuilding), c.bank);
        EXPECT_EQ(shown(loader().uperHall), c.upperHall);
        EXPECT_EQ(shown(loader().lowerHall), c.lowerHall);
        // True here means that the clock is running, whatever the name suggests.
        EXPECT_TRUE(manager().isStopTime);
        EXPECT_TRUE(shown(hud().timerPanal));
        EXPECT_TRUE(shown(manager().minimapTarget));
        EXPECT_EQ(engine.time().timeScale, 1.0f);
    }
}

// The table covers levels 1 to 10, so 11 is the first number past its end. It must leave the quota
// and text as they were rather than index beyond the ten content objects.
TEST_F(LevelsManagerTest, ALevelOutsideTheTableSetsNothingUp) {
    startLevel(11);
    press("skipObjective");
    EXPECT_EQ(loader().enemyLimit, 0);
    EXPECT_EQ(loader().limitText->text(), "");
    for (const Handle<Object>& level : loader().levels)
        EXPECT_FALSE(shown(level));
    // The scenery stays as the scene built it; levels 1 and 7 to 10, by contrast, hide this
    // building.
    EXPECT_TRUE(shown(loader().bankBuilding));
}

TEST_F(LevelsManagerTest, PlayerControlsSwitchTogether) {
    startLevel(1);
    // With an empty list both loops below would pass without checking anything.
    ASSERT_FALSE(loader().playerControls.empty());
    loader().isControlsActive(false);
    for (const Handle<Object>& control : loader().playerControls)
        EXPECT_FALSE(shown(control));
    loader().isControlsActive(true);
    for (const Handle<Object>& control : loader().playerControls)
        EXPECT_TRUE(shown(control));
}

// The first weapon is normally the stored gun, while the owned slots depend on the level. Level 2
// overrides the choice: gun 3 is stored, yet the first weapon is 4. Level 11 ignores the stored 2
// and owns nothing.
TEST_F(LevelsManagerTest, LoadoutByLevelAndChosenGun) {
    const struct {
        int level, gun, firstWeapon;
        std::set<int> owned;
    } cases[] = {
        {1, 2, 2, {2}},
        {1, 0, 0, {0}},
        {2, 3, 4, {0, 4}}, // the sniper, whatever "Gun"
                           // holds
        {3, 1, 1, {0, 1}},
        {4, 0, 0, {0, 1}},
        {5, 2, 2, {0, 1, 2}},
        {6, 1, 1, {0, 1, 2}},
        {7, 3, 3, {0, 1, 2, 3}},
        {10, 0, 0, {0, 1, 2, 3}},
        {3, 3, 3, {0, 1}}, // a first weapon the level does
                           // not own is the kit's business
        {11, 2, 0, {}},    // unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " gun " << c.gun);
        startLevel(c.level, c.gun);
        // Read without dismissing the objective, so the loadout has to be in place once the scene
        // has loaded, unlike the quota and spawn, which wait for the button.
        auto* inventory = named("Weapon Holder").getComponent<WeaponInventory>();
        ASSERT_NE(inventory, nullptr);
        EXPECT_EQ(inventory->firstWeapon, c.firstWeapon);
        std::set<int> owned;
        // Probes slots 0 to 4, so a weapon granted in a higher slot would go unnoticed; widen the
        // range if slots are added.
        for (int slot = 0; slot < 5; ++slot)
            if (inventory->ownsSlot(slot)) owned.insert(slot);
        EXPECT_EQ(owned, c.owned);
    }
}

} // namespace
} // namespace gw::test
