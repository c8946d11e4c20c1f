/*
 * Keeps one weapon in hand out of the ordered slots, with the bare hands as slot -1. Slot changes
 * go through take, which swaps the active objects and stamps switchTime, the time Weapon measures
 * its ready delay from. Each update refreshes the switching flag, ends a finished off-hand throw,
 * then reads the input for slot changes and new throws.
 */
#include "platform/kits/shooter/WeaponInventory.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"

namespace gw {

void WeaponInventory::awake() {
    if (!player) player = engine().findObjectOfType<ShooterPlayer>();
    // Runs in awake so that ownership set here is known when start picks the first weapon.
    if (loadout) loadout(*this);
}

void WeaponInventory::start() {
    int slot = -1;
    if (ownsSlot(firstWeapon)) {
        slot = firstWeapon;
    } else {
        // A first weapon that is not owned gives the first owned slot (or the bare hands).
        for (int i = 0; i < static_cast<int>(weaponOrder.size()) && slot < 0; ++i)
            if (ownsSlot(i)) slot = i;
    }
    // Every weapon is switched off first, so that take leaves only the chosen one active.
    for (auto& w : weaponOrder)
        if (Weapon* weapon = w.get()) weapon->object().setActive(false);
    if (Weapon* hands = unarmedWeapon.get()) hands->object().setActive(false);
    take(slot >= 0 ? weaponOrder[static_cast<std::size_t>(slot)].get() : unarmedWeapon.get(), slot);
    // Overwrites the stamp take has just made; with a readyTime of 0.5 the delay counts as over
    // since -9.5.
    switchTime = -10.0f; // the first weapon is ready at once
    switching = false;
}

bool WeaponInventory::ownsSlot(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size())) return false;
    const Weapon* w = weaponOrder[static_cast<std::size_t>(slot)].get();
    return w && w->owned;
}

// Changes only the flag: a weapon already in hand stays there when its ownership is taken away.
void WeaponInventory::setOwned(int slot, bool owned) {
    if (slot < 0 || slot >= static_cast<int>(weaponOrder.size()) ||
        !weaponOrder[static_cast<std::size_t>(slot)]) {
        Log::error("WeaponInventory: no weapon slot " + std::to_string(slot));
        return;
    }
    weaponOrder[static_cast<std::size_t>(slot)]->owned = owned;
}

Weapon& WeaponInventory::current() const { return currentWeapon.deref(); }

void WeaponInventory::take(Weapon* weapon, int slot) {
    if (Weapon* old = currentWeapon.get(); old && old != weapon) old->object().setActive(false);
    // Set before the new object is activated, so code that runs on activation already sees it as
    // current.
    currentWeapon = weapon;
    currentSlot = slot;
    switchTime = static_cast<float>(engine().time().time);
    switching = true;
    if (weapon) weapon->object().setActive(true);
}

bool WeaponInventory::selectWeapon(int slot) {
    if (!ownsSlot(slot)) return false;
    // Choosing the slot already in hand succeeds without restarting its ready delay.
    if (slot != currentSlot) take(weaponOrder[static_cast<std::size_t>(slot)].get(), slot);
    return true;
}

bool WeaponInventory::selectNext(int step) {
    const int count = static_cast<int>(weaponOrder.size());
    if (count == 0 || step == 0) return false;
    // From the bare hands, stepping forward begins at slot 0 and stepping back at the last slot.
    const int from = currentSlot < 0 ? (step > 0 ? -1 : count) : currentSlot;
    for (int i = 1; i <= count; ++i) {
        // The second modulo keeps the slot in range for negative steps: with 4 slots, going back
        // from 0 gives -1, then 3.
        const int slot = ((from + step * i) % count + count) % count;
        if (slot != currentSlot && ownsSlot(slot)) return selectWeapon(slot);
    }
    return false;
}

void WeaponInventory::update() {
    const Time& t = engine().time();
    if (t.deltaTime <= 0) return;
    const float now = static_cast<float>(t.time);
    if (const Weapon* w = currentWeapon.get()) switching = now < switchTime + w->readyTime;
    const ShooterPlayer* p = player.get();
    // Looked up again when the player handle points to a different object.
    if (p && (!input_ || &input_->object() != &p->object())) input_ = p->object().getComponent<PlayerInput>();
    const PlayerInput* in = p ? input_.get() : nullptr;
    // Checked before the dead test, so a throw under way still ends after the player dies.
    if (offhandThrowActive && now >= throwEndTime_) offhandThrowActive = false;
    if (!in || p->dead) return;
    if (in->slotPressed >= 0)
        selectWeapon(in->slotPressed);
    else if (in->slotStep != 0)
        selectNext(in->slotStep);
    // Holding the button starts the next throw in the same update that ends the last, so the
    // weapon stays blocked throughout.
    if (in->grenadeHeld && !offhandThrowActive) {
        offhandThrowActive = true;
        throwEndTime_ = now + throwDuration;
    }
}

} // namespace gw
