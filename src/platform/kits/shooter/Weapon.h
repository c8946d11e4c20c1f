#pragma once
// A weapon on a child of the weapon holder: hit-scan shots from the main camera (damage through the hit
// object's Damageable), fire rate, spread, magazine and reload, recoil, or a melee swing that lands after
// its swing delay. Only the inventory's current weapon is active, and only it reads the input. Each shot
// sounds from the weapon (muffled when silenced), each hit of a shot or swing at its hit point.
#include <cstdint>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/GunSounds.h"
#include "platform/kits/shooter/ShooterLayers.h"

namespace gw {

class Renderer;
class ShooterPlayer;
class WeaponInventory;
enum class DamageKind;

class Weapon : public Behaviour {
  public:
    const char* typeName() const override { return "Weapon"; }

    // --- Set by the scene ---
    std::string displayName;
    bool owned = false;                  ///< the player may select it (the loadout marks slots owned)
    bool unarmed = false;                ///< the bare hands: melee only, never aimed
    bool automatic = false;              ///< fires while held (else once per press)
    float fireRate = 0.25f;              ///< seconds between shots or swings [Limit: > 0]
    float damage = 25.0f;                ///< per hit
    float range = 200.0f;                ///< metres
    float spread = 1.5f;                 ///< degrees, from the hip
    float aimSpread = 0.3f;              ///< degrees, aiming
    int magazineSize = 12;               ///< [Limit: >= 1]
    int bulletsLeft = 12;                ///< in the magazine
    int ammo = 48;                       ///< in reserve
    float reloadTime = 1.5f;             ///< seconds
    bool silenced = false;               ///< NPCs never hear it
    bool scopeForcesFirstPerson = false; ///< aiming its scope leaves third person
    float zoomFov = 0;                   ///< field of view while aiming; 0 uses the aiming default
    float readyTime = 0.5f;              ///< seconds after a switch before it fires or zooms
    float meleeSwingDelay = 0;           ///< > 0: a melee weapon; its hit lands this long after the swing
    float meleeRange = 1.8f;             ///< metres, swings and bashes
    float recoilUp = 1.0f;               ///< degrees per shot
    float recoilSide = 0.3f;             ///< degrees per shot, random side
    std::uint32_t hitMask = kPlayerBlockingMask;
    Handle<Object>
        muzzle; ///< the barrel's end on the stand-in model in view; shots flash there while it shows
    Handle<Renderer> model; ///< the model in view: shots flash at its "muzzle" socket while it is drawn

    // --- State ---
    float shootStartTime = -10.0f;  ///< the first shot of the current or last burst
    float fireReleaseTime = -10.0f; ///< when the trigger was let go after shooting (the release timer)
    float lastShotTime = -10.0f;
    bool reloading = false;
    int shotsFired = 0;
    Handle<Object> lastHitObject; ///< what the last shot or swing hit
    Vec3 lastHitPoint;

    bool isMelee() const { return unarmed || meleeSwingDelay > 0; }
    // The aim direction: the main camera's forward (where a shot goes before spread).
    Vec3 lookDirection() const;
    void startReload();
    // When the reload under way ends (game seconds; meaningful while `reloading`).
    float reloadEndsAt() const { return reloadEndTime_; }

  protected:
    void awake() override;
    void onDisable() override;
    void update() override;

  private:
    void shoot(float now);
    void meleeHit();
    bool castFromView(float distance, float spreadDegrees, struct RaycastHit& hit) const;
    // Where a shot or swing lands: the hit is remembered, sounds, and damages what it struck.
    void landHit(const struct RaycastHit& hit, ShooterPlayer& p, DamageKind kind);
    Handle<WeaponInventory> inventory_;
    float reloadEndTime_ = 0;
    float meleeHitTime_ = -1; // a swing's hit still to land
    bool triggerHeld_ = false;
    bool shotThisPress_ = false;
    GunSounds sounds_;
};

} // namespace gw
