#pragma once
// The damage interface of the shooter kit: whatever can be hurt (the player, NPCs, targets) implements
// it beside its component base, and weapons find it on the hit object (or its parents) with
// getComponentInParent<Damageable>().
#include "platform/math/Vector.h"

namespace gw {

class Object;

enum class DamageKind {
    Bullet,    ///< hit-scan weapons, the NPCs' shots
    Melee,     ///< the unarmed swing and melee attacks
    Explosion, ///< grenades and blasts (NPCs do not turn on an explosion's attacker)
    Fall,      ///< landing from a height (no attacker)
    Cheat,     ///< the console's kill command (no attacker)
};

class Damageable {
  public:
    virtual ~Damageable() = default;
    // Subtracts `amount` (> 0) of hit points. `attackerPosition` is where the blow came from;
    // `attacker` is the root object of who dealt it (the player's object, an NPC's object) or null.
    // The pointer is valid only during the call: keep a Handle if it must be remembered.
    virtual void applyDamage(float amount, Vec3 attackerPosition, Object* attacker, DamageKind kind) = 0;
    // Where the blow that follows landed, in the world, for those that show it (a hit reaction); told
    // just before applyDamage by weapons that know it.
    virtual void hitAt(Vec3 point) { (void)point; }
    // Named apart from the usual `hitPoints` field so an implementer can keep one.
    virtual float currentHitPoints() const = 0;
    virtual bool isDead() const { return currentHitPoints() <= 0; }
};

} // namespace gw
