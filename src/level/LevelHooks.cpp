/*
 * Joins the shooter kit to the level's rules: it fills the weapon inventory from the level's
 * loadout, turns the player's death into a failed level and passes removed bodies on as kills.
 */
#include "level/LevelHooks.h"

#include "common/ProgressKeys.h"
#include "level/GamePlaymanager.h"
#include "level/LevelTable.h"
#include "npc/AI.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/store/SettingsSystem.h"

void levelFirstWeapon(gw::WeaponInventory& inventory) {
    gw::SettingsStore& store = gw::settings();
    const LevelDefinition* level = levelDefinition(store.getInt(kLevelNo, kLevelNoDefault));
    // A level number without a definition leaves the inventory as it was.
    if (!level) return;
    const int gun = store.getInt(kGun, kGunDefault);
    switch (level->loadout) {
    case LevelLoadout::ChosenGun:
        inventory.firstWeapon = gun;
        inventory.setOwned(gun, true);
        break;
    case LevelLoadout::Sniper:
        inventory.firstWeapon = kSniperSlot;
        inventory.setOwned(kSniperSlot, true);
        // Slot 0 is owned as a second weapon, while the sniper slot stays the first.
        inventory.setOwned(0, true);
        break;
    case LevelLoadout::ChosenAndSlots:
        // Weapons 1, 2 and 3 join from levels 3, 5 and 7, as the selection screens unlock them.
        inventory.firstWeapon = gun;
        // Slots count from 0, so ownedSlots of 3 gives slots 0, 1 and 2.
        for (int slot = 0; slot < level->ownedSlots; ++slot)
            inventory.setOwned(slot, true);
        break;
    }
}

void playerDeathLevelFail() { GamePlaymanager::_instance->levelFail(); }

void enemyBodyRemoved(gw::Object& body) {
    AI* brain = body.getComponent<AI>();
    if (!brain) return;
    // Kills are tested first, so a body that counts as one never reaches the civilian branch, and
    // a civilian there adds nothing to the quota.
    if (brain->npcCountsAsKill()) {
        if (auto* marker = body.getComponentInChildren<gw::MinimapItem>(true)) marker->hide();
        GamePlaymanager::_instance->checkEnemyTotalDeath();
    } else if (brain->IsCivilion) {
        if (auto* mover = body.getComponent<gw::PathMover>()) mover->stop();
    }
}
