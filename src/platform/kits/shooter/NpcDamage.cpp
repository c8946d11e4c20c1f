/*
 * Takes hits off the hit points and, at zero, shuts the NPC down once. hitAt() parks the blow's
 * height for the next applyDamage(), which lets the brain react, scales the damage, subtracts it
 * and hands over to die(). The dead flag set there makes later hits return at once. An object
 * without a brain still takes damage and dies, but skips targeting, the sneak factor, and the
 * registry and spawner steps.
 */
#include "platform/kits/shooter/NpcDamage.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/Engine.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/BodyRemoval.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/NpcSpawner.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"

namespace gw {

// Taken once, so the 65% threshold keeps its base however hitPoints changes later.
void NpcDamage::awake() { initialHitPoints = hitPoints; }

void NpcDamage::hitAt(Vec3 point) { pendingHitHeight_ = point.y - transform().position().y; }

void NpcDamage::applyDamage(float amount, Vec3, Object* attacker, DamageKind kind) {
    // Written as a negation so that NaN is refused along with zero and negative amounts.
    if (dead || !(amount > 0)) return;
    const float now = static_cast<float>(engine().time().time);
    NpcBrain* brain = object().getComponent<NpcBrain>();
    const bool byPlayer = attacker && attacker->getComponent<ShooterPlayer>();
    if (brain) {
        brain->npcHurtAt(now);
        // hitPoints is still the value before this hit. From 100, hits of 20 leave 80 and then 60,
        // so the third hit is the first to find less than 65 and can turn the brain.
        if (!brain->npcDamaged() && !brain->npcHuntsPlayer() && hitPoints < initialHitPoints * 0.65f &&
            kind != DamageKind::Explosion && attacker) {
            if (byPlayer) {
                if (!brain->npcIgnoresFriendlyFire()) {
                    brain->npcTargetPlayer("damage");
                    brain->npcMarkDamaged(true);
                }
            } else if (NpcBrain* other = attacker->getComponent<NpcBrain>();
                       other && other != brain && other->npcFaction() != brain->npcFaction()) {
                brain->npcTargetNpc(*other, "damage");
                brain->npcMarkDamaged(false);
            }
        }
        // At the default factor a 30-point hit takes 60. The threshold test above does not see
        // this scaling.
        if (byPlayer && brain->npcPlayerIsBehind()) amount *= sneakAttackFactor;
    }
    hitPoints -= amount;
    lastDamageTime = now;
    lastHitHeight = pendingHitHeight_;
    lastDamageKind = kind;
    // Used up, so a later blow that comes without hitAt() reports an unknown height.
    pendingHitHeight_ = -1.0f;
    if (hitPoints <= 0) die(kind);
}

void NpcDamage::die(DamageKind kind) {
    // Damage beyond the remaining hit points is cut off here, so currentHitPoints() reads 0 and
    // not a negative value.
    hitPoints = 0;
    dead = true;
    NpcBrain* brain = object().getComponent<NpcBrain>();
    if (Trace::on()) {
        const Vec3 at = object().transform().position();
        Trace::event("NPC died", {{"npc", object().name()},
                                  {"counted", brain && brain->npcCountsAsKill()},
                                  {"x", at.x},
                                  {"y", at.y},
                                  {"z", at.z}});
    }
    NavAgent* agent = object().getComponent<NavAgent>();
    if (brain) {
        if (Object* manager = engine().find(kNpcRegistryObjectName))
            if (auto* registry = manager->getComponent<NpcRegistry>()) registry->remove(*brain);
        if (brain->npcSpawned())
            if (NpcSpawner* spawner = brain->npcSpawner()) spawner->forget(*brain);
    }
    if (agent) agent->stop();
    if (brain) brain->npcBehaviour().stopAllRoutines();

    // The body's model plays its death clip from here (it reads `dead` and lastDamageTime) and lies still
    // until its removal.
    if (auto* animator = object().getComponentInChildren<AnimationController>(true)) {
        animator->setBool("isBigBlowDeath", kind == DamageKind::Explosion);
        animator->setEnabled(false);
    }
    if (!civilian) {
        if (auto* attack = object().getComponent<NpcAttack>()) {
            // Hidden before the component is disabled, since a disabled attack's update() would
            // not end the flash.
            attack->hideMuzzleFlash();
            attack->setEnabled(false);
        }
    }
    if (brain) brain->npcBehaviour().stopAllRoutines();
    if (agent) agent->setEnabled(false);
    // The body goes down with its clip: its standing capsule no longer stops shots, sight or walkers
    // (someone stepping onto the spot would otherwise stand hidden inside it).
    if (auto* capsule = object().getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    if (brain) brain->npcBehaviour().setEnabled(false);

    // A component already on the object keeps its own lifetime, while an added one uses the
    // default 30 s. Either way it starts disabled, and enabling it is what lets its start() run.
    BodyRemoval* removal = object().getComponent<BodyRemoval>();
    if (!removal) removal = &object().addComponent<BodyRemoval>();
    removal->setEnabled(true);
}

} // namespace gw
