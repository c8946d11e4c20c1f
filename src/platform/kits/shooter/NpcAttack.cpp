/*
 * Each shot runs in one pass: the aim direction is scattered, a ray collects the hits, the nearest
 * one outside this object's own hierarchy is picked, and trace, effects, impact sound and damage
 * follow from it. fire() only supplies the brain's eye and aim points to fireFrom(), which also
 * works without a brain. update() just ends the muzzle flash when its time is up.
 */
#include "platform/kits/shooter/NpcAttack.h"

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/physics/Physics.h"
#include "platform/render/Effects.h"
#include "platform/render/Renderer.h"

namespace gw {

void NpcAttack::start() {
    brain_ = object().getComponent<NpcBrain>();
    hideMuzzleFlash();
}

// Tilts the direction by up to spread degrees about a sideways axis, then spins the result around
// the original direction by a random angle.
Vec3 NpcAttack::spreadDirection(Vec3 direction) {
    Random& random = engine().random();
    const float off = random.range(0.0f, spread);
    const float around = random.range(0.0f, 360.0f);
    Vec3 side = cross(direction, Vec3::up()).normalized();
    // A shot straight up or down has a zero cross product with up, so a fixed axis is used to tilt
    // it.
    if (side == Vec3::zero()) side = Vec3::right();
    return Quat::angleAxis(around, direction) * (Quat::angleAxis(off, side) * direction);
}

void NpcAttack::fire() {
    if (!brain_) brain_ = object().getComponent<NpcBrain>();
    if (brain_) fireFrom(brain_->npcEyePoint(), brain_->npcAimPoint());
}

void NpcAttack::fireFrom(Vec3 origin, Vec3 aimPoint, const Object* aimedAt) {
    Vec3 direction = (aimPoint - origin).normalized();
    // An aim point on top of the origin gives no direction, so the shot goes straight ahead.
    if (direction == Vec3::zero()) direction = transform().forward();
    direction = spreadDirection(direction);
    lastShotDirection = direction;
    ++shotsFired;

    if (Object* flash = muzzleFlash.get()) {
        flash->setActive(true);
        flashUntil_ = static_cast<float>(engine().time().time) + flashTime;
    }

    sounds_.playShot(object(), false);

    Physics::raycastAll(origin, direction, range, hitMask, hits_);
    const RaycastHit* nearest = nullptr;
    const Transform& self = transform();
    // Compares distances itself, so the order of hits_ does not matter. nearest points into hits_
    // and holds only until the vector is next filled.
    for (const RaycastHit& hit : hits_) {
        const Transform* t = hit.transform();
        if (!t || t == &self || t->isChildOf(self)) continue;
        if (!nearest || hit.distance < nearest->distance) nearest = &hit;
    }
    lastHitObject = nearest ? nearest->object() : nullptr;
    // The shooter is the NPC whose brain holds this attack (the attack may sit on a child such as its
    // weapon); never the scene root the NPC happens to live under.
    NpcBrain* brain = object().getComponentInParent<NpcBrain>();
    // NpcDamage looks for the brain on the attacker object itself, not on its parents, so a child
    // weapon passed here would not be recognised as an NPC.
    Object& shooter = brain ? brain->npcBehaviour().object() : object();
    // Before the damage, so a death the shot causes follows it in the trace.
    if (Trace::on())
        Trace::event("NPC shot fired", {{"npc", shooter.name()},
                                        {"target", aimedAt ? aimedAt->name() : std::string_view()},
                                        {"hit", nearest ? nearest->object()->name() : std::string_view()}});
    Damageable* victim = nearest ? nearest->object()->getComponentInParent<Damageable>() : nullptr;
    if (EffectsSystem* fx = shownEffects(engine())) {
        // Every NPC shot leaves a tracer, from its gun's muzzle when it has one (where its flash is drawn).
        const Object* flash = muzzleFlash.get();
        const Renderer* shown = flash ? flash->getComponent<Renderer>() : nullptr;
        Mat4 at;
        // Tried in order: the place where the flash is drawn, the flash object's position, the
        // ray's origin.
        const Vec3 muzzle = shown && shown->placeForDrawing(at) ? at.transformPoint({0, 0, 0})
                            : flash                             ? flash->transform().position()
                                                                : origin;
        fx->shot(muzzle, nearest ? nearest->point : origin + direction * range, true);
        if (nearest)
            fx->impact(nearest->point, nearest->normal, impactKindOf(nearest->object(), victim),
                       nearest->object());
    }
    if (!nearest) return;
    sounds_.playImpact(object(), nearest->point, victim != nullptr);
    if (victim) {
        // Must come first: NpcDamage stores the height here and uses it in the applyDamage that
        // follows.
        victim->hitAt(nearest->point);
        victim->applyDamage(damage, origin, &shooter, DamageKind::Bullet);
    }
}

void NpcAttack::hideMuzzleFlash() {
    // -1 means no flash is pending; update() tests for it before comparing times.
    flashUntil_ = -1;
    if (Object* flash = muzzleFlash.get()) flash->setActive(false);
}

void NpcAttack::update() {
    if (flashUntil_ >= 0 && engine().time().time >= flashUntil_) hideMuzzleFlash();
}

} // namespace gw
