#include "level/LevelHooks.h"

#include "common/GameNumbers.h"
#include "common/ProgressKeys.h"
#include "level/GamePlaymanager.h"
#include "npc/AI.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/store/SettingsSystem.h"

void levelFirstWeapon(gw::WeaponInventory& inventory) {
    constexpr int kSniperSlot = 4;
    gw::SettingsStore& store = gw::settings();
    const int level = store.getInt(kLevelNo, kLevelNoDefault);
    const int gun = store.getInt(kGun, kGunDefault);
    if (level == 1) {
        inventory.firstWeapon = gun;
        inventory.setOwned(gun, true);
        return;
    }
    if (level == 2) {
        inventory.firstWeapon = kSniperSlot;
        inventory.setOwned(kSniperSlot, true);
        inventory.setOwned(0, true);
        return;
    }
    if (level < 3 || level > kLevelCount) return;
    // Weapons 1, 2 and 3 join from levels 3, 5 and 7, as the selection screens unlock them.
    const int ownedSlots = level <= 4 ? 2 : level <= 6 ? 3 : 4;
    inventory.firstWeapon = gun;
    for (int slot = 0; slot < ownedSlots; ++slot)
        inventory.setOwned(slot, true);
}

void playerDeathLevelFail() { GamePlaymanager::_instance->levelFail(); }

void enemyBodyRemoved(gw::Object& body) {
    AI* brain = body.getComponent<AI>();
    if (!brain) return;
    if (brain->npcCountsAsKill()) {
        if (auto* marker = body.getComponentInChildren<gw::MinimapItem>(true)) marker->hide();
        GamePlaymanager::_instance->checkEnemyTotalDeath();
    } else if (brain->IsCivilion) {
        if (auto* mover = body.getComponent<gw::PathMover>()) mover->stop();
    }
}
