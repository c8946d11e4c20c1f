#pragma once
// The NPC's weapon: fire() shoots once from the brain's eye point towards where the brain last saw (or
// aimed at) its target, within a random cone of `spread` degrees; the nearest thing hit that is not the
// NPC itself takes the damage through its Damageable, and the muzzle-flash object shows for a moment.
// The shot sounds from the NPC, the bullet's impact at the hit point.
#include <cstdint>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/GunSounds.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {

class NpcBrain;

class NpcAttack : public Behaviour {
  public:
    const char* typeName() const override { return "NpcAttack"; }

    // --- Set by the scene ---
    float damage = 10.0f;               ///< per hit [Limit: > 0]
    float range = 100.0f;               ///< metres
    float spread = 2.0f;                ///< degrees, half the cone's opening
    std::uint32_t hitMask = kAllLayers; ///< what the shots can hit
    Handle<Object> muzzleFlash;         ///< shown for flashTime after each shot (optional)
    float flashTime = 0.05f;            ///< seconds

    // --- State ---
    int shotsFired = 0;
    Handle<Object> lastHitObject; ///< what the last shot hit (empty: nothing)
    Vec3 lastShotDirection;

    // Shoots once (nothing happens without a brain on the object).
    void fire();
    // Shoots once from `origin` towards `aimPoint`: for a brain the kit does not address (a civilian's).
    // `aimedAt` is the target the shot is meant for, as the trace names it (null: none known).
    void fireFrom(Vec3 origin, Vec3 aimPoint, const Object* aimedAt = nullptr);
    // Hides the muzzle flash for good (the body turned into a ragdoll).
    void hideMuzzleFlash();

  protected:
    void start() override;
    void update() override;

  private:
    Vec3 spreadDirection(Vec3 direction);
    NpcBrain* brain_ = nullptr; // on the same object: lives as long as this component
    std::vector<RaycastHit> hits_;
    float flashUntil_ = -1;
    GunSounds sounds_;
};

} // namespace gw
