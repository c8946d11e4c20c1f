#pragma once
// The weapon inventory on the weapon holder: ordered weapon slots (0..3 the selectable weapons, 4 the
// sniper), each owned or not, a first-weapon index, the current weapon (the unarmed weapon when none is
// owned), the last switch time, and the off-hand throw. The level flow's loadout runs when it wakes.
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class PlayerInput;
class ShooterPlayer;
class Weapon;

class WeaponInventory : public Behaviour {
  public:
    const char* typeName() const override { return "WeaponInventory"; }

    // --- Set by the scene ---
    std::vector<Handle<Weapon>> weaponOrder; ///< the slots, in order
    Handle<Weapon> unarmedWeapon;
    Handle<ShooterPlayer> player; ///< found in the scene when unset
    int firstWeapon = 0;          ///< the slot taken at the first run (if owned)
    float throwDuration = 0.9f;   ///< seconds an off-hand throw keeps the hands busy
    // Runs once when the inventory wakes, before the first weapon is taken: sets firstWeapon and owned
    // flags for the level (the level flow fills it).
    std::function<void(WeaponInventory&)> loadout;

    // --- State ---
    Handle<Weapon> currentWeapon;
    int currentSlot = -1;      ///< -1 while unarmed
    float switchTime = -10.0f; ///< last weapon switch
    bool switching = false;    ///< the new weapon is not ready yet
    bool offhandThrowActive = false;

    bool ownsSlot(int slot) const;
    void setOwned(int slot, bool owned); ///< out-of-range slots are ignored with an error line
    // Takes the weapon in `slot` if it is owned; false (nothing changes) otherwise.
    bool selectWeapon(int slot);
    // Takes the next owned weapon after the current one (step +1) or before it (-1), going round;
    // false when no other weapon is owned.
    bool selectNext(int step);
    Weapon& current() const; ///< the current weapon (throws the missing-reference error if none)

  protected:
    void awake() override;
    void start() override;
    void update() override;

  private:
    void take(Weapon* weapon, int slot);
    float throwEndTime_ = 0;
    Handle<PlayerInput> input_; // the player's, kept once found (looked up again while missing)
};

} // namespace gw
