#pragma once
// The level flow's side of the shooter kit's fixed call points. The scene builders plug these into the
// kit's hooks: the weapon inventory's loadout, the player's death, and dead-body removal.
namespace gw {
class Object;
class WeaponInventory;
} // namespace gw

// The per-level weapon loadout: the first weapon and the owned slots for the stored "levelno" and
// "Gun". Other level numbers leave the inventory as it is.
void levelFirstWeapon(gw::WeaponInventory& inventory);

// The player's death: the level is failed.
void playerDeathLevelFail();

// A dead NPC's body is being removed: an enemy's death counts (its minimap marker is hidden first);
// a civilian's path mover stops instead; a companion that follows on use counts for nothing.
void enemyBodyRemoved(gw::Object& body);
