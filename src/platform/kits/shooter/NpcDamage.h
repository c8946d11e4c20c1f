#pragma once
// The NPC's hit points and hurt reactions, through the kit's damage interface.
//
// Every hit records its time in the brain. A hit that arrives while the brain is not yet turned on an
// attacker, is not hunting, and already stands below 65% of the initial hit points (tested before this
// hit is subtracted), that is no explosion and has an attacker, turns the brain: on the player (unless
// the brain ignores friendly fire), or on an NPC of another faction; an attacker of the same faction
// changes nothing. Player hits on an NPC that has the player behind it deal sneakAttackFactor times the
// damage.
//
// Death (hit points reach 0): the brain leaves the registry and its spawner's list, the agent stops,
// the brain's routines stop; then the body turns into a ragdoll, in this order: the animation controller
// is disabled; unless `civilian` is set the muzzle flash is hidden and the attack component disabled;
// the brain's routines stop; the agent is disabled; the standing capsule is disabled (the body goes
// down: it stops no shot, sight line or walker); the brain is disabled. Last the body-removal
// component is switched on (added when the object has none).
#include "platform/core/Behaviour.h"
#include "platform/kits/shooter/Damageable.h"

namespace gw {

class NpcDamage : public Behaviour, public Damageable {
  public:
    const char* typeName() const override { return "NpcDamage"; }

    // --- Set by the scene ---
    float hitPoints = 100.0f;       ///< at wake this becomes the initial hit points
    bool civilian = false;          ///< no weapon to put away when it dies
    float sneakAttackFactor = 2.0f; ///< [Limit: >= 1]

    // --- State ---
    float initialHitPoints = 100.0f;
    float lastDamageTime = -10.0f;
    bool dead = false;
    // The last blow as the body shows it: how high above the feet it struck (negative: not known) and
    // what kind it was.
    float lastHitHeight = -1.0f;
    DamageKind lastDamageKind = DamageKind::Bullet;

    void applyDamage(float amount, Vec3 attackerPosition, Object* attacker, DamageKind kind) override;
    void hitAt(Vec3 point) override;
    float currentHitPoints() const override { return hitPoints; }

  protected:
    void awake() override;

  private:
    void die(DamageKind kind);
    float pendingHitHeight_ = -1.0f;
};

} // namespace gw
