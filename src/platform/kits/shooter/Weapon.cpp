/*
 * Turns the player's input into shots, swings, bashes and reloads for the weapon in hand. Each
 * update first settles what is due (a finished reload, a landing swing, a released trigger), then
 * checks the switch delay, off-hand throw and fire rate, and last starts a new action. Shots and
 * melee blows share castFromView to find a target and landHit to damage it. Times are game
 * seconds, compared with the inventory's switchTime and this weapon's own stamps.
 */
#include "platform/kits/shooter/Weapon.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/Damageable.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/physics/Physics.h"
#include "platform/render/Effects.h"
#include "platform/render/Renderer.h"

namespace gw {

void Weapon::awake() { inventory_ = object().getComponentInParent<WeaponInventory>(); }

void Weapon::onDisable() {
    // Put away: a reload or swing in progress is abandoned.
    reloading = false;
    // A negative time means that no swing is waiting to land.
    meleeHitTime_ = -1;
    triggerHeld_ = false;
}

// Falls back to the gun's own forward when the inventory, player or camera is absent, whereas
// castFromView requires all three.
Vec3 Weapon::lookDirection() const {
    const WeaponInventory* inv = inventory_.get();
    const ShooterPlayer* p = inv ? inv->player.get() : nullptr;
    const Object* cam = p ? p->cameraObj.get() : nullptr;
    return cam ? cam->transform().forward() : transform().forward();
}

void Weapon::startReload() {
    // Refusing while already reloading keeps a repeated press from pushing the end time back.
    if (reloading || isMelee() || bulletsLeft >= magazineSize || ammo <= 0) return;
    reloading = true;
    reloadEndTime_ = static_cast<float>(engine().time().time) + reloadTime;
}

bool Weapon::castFromView(float distance, float spreadDegrees, RaycastHit& hit) const {
    const ShooterPlayer& p = require(require(inventory_.get()).player.get());
    const Transform& view = p.cameraObj.deref().transform();
    Quat aim = view.rotation();
    if (spreadDegrees > 0) {
        Random& rng = engine().random();
        // Multiplied on the right, so the offsets turn about the view's own axes. The two draws
        // are independent: a spread of 1.5 can reach about 2.1 degrees diagonally. A spread of 0
        // draws no random numbers.
        aim = aim * Quat::euler(rng.range(-spreadDegrees, spreadDegrees),
                                rng.range(-spreadDegrees, spreadDegrees), 0);
    }
    return Physics::raycast(view.position(), aim * Vec3::forward(), distance, hitMask, hit);
}

void Weapon::shoot(float now) {
    ShooterPlayer& p = require(require(inventory_.get()).player.get());
    // Stamped on the first shot of a press only; update clears the flag on release, so held
    // automatic fire counts as one burst.
    if (!shotThisPress_) shootStartTime = now;
    shotThisPress_ = true;
    lastShotTime = now;
    --bulletsLeft;
    ++shotsFired;
    sounds_.playShot(object(), silenced);
    RaycastHit hit;
    const bool struck = castFromView(range, p.zoomed ? aimSpread : spread, hit);
    if (EffectsSystem* fx = shownEffects(engine())) {
        // The flash at the barrel's end of the gun in view (else just ahead of the gun); a tracer every
        // third shot.
        const Vec3 look = lookDirection();
        const Object* tip = muzzle.get();
        const Renderer* shown = model.get();
        Mat4 socket;
        const Vec3 from = shown && shown->isActiveAndEnabled() && shown->socketWorld("muzzle", socket)
                              ? socket.transformPoint({0, 0, 0})
                          : tip && tip->activeInHierarchy() ? tip->transform().position()
                                                            : transform().position() + look * 0.55f;
        // The hit was decided by the ray from the camera; this line is only for show and starts at
        // the gun. A miss is drawn along the view direction without the spread.
        const Vec3 end = struck ? hit.point : from + look * range;
        // The count has already risen, so shots 3, 6 and 9 carry the tracer.
        fx->shot(from, end, shotsFired % 3 == 0);
    }
    if (struck)
        landHit(hit, p, DamageKind::Bullet);
    else
        lastHitObject.reset();
    // Recoil follows the cast, so it moves the aim for later shots and not for this one.
    if (Object* cam = p.cameraObj.get())
        if (PlayerLook* look = cam->getComponentInParent<PlayerLook>())
            look->addRecoil(recoilUp, engine().random().range(-recoilSide, recoilSide));
}

void Weapon::meleeHit() {
    ShooterPlayer& p = require(require(inventory_.get()).player.get());
    RaycastHit hit;
    if (!castFromView(meleeRange, 0, hit)) {
        lastHitObject.reset();
        return;
    }
    landHit(hit, p, DamageKind::Melee);
}

void Weapon::landHit(const RaycastHit& hit, ShooterPlayer& p, DamageKind kind) {
    lastHitPoint = hit.point;
    Object* target = hit.object();
    lastHitObject = target;
    Damageable* d = target ? target->getComponentInParent<Damageable>() : nullptr;
    sounds_.playImpact(object(), hit.point, d != nullptr);
    // Bullets mark what they strike; a swing or a bash leaves nothing to see.
    if (EffectsSystem* fx = kind == DamageKind::Bullet ? shownEffects(engine()) : nullptr)
        fx->impact(hit.point, hit.normal, impactKindOf(target, d), target);
    if (!d) return;
    // Read before the damage, to tell a killing blow from a hit on something already dead; the
    // latter still receives damage but raises neither count.
    const bool wasAlive = !d->isDead();
    d->hitAt(hit.point);
    d->applyDamage(damage, p.transform().position(), &p.object(), kind);
    if (!wasAlive) return;
    ++p.hitsDealt;
    if (d->isDead()) ++p.killsDealt;
}

void Weapon::update() {
    const Time& t = engine().time();
    if (t.deltaTime <= 0) return;
    const float now = static_cast<float>(t.time);
    WeaponInventory& inv = require(inventory_.get());
    if (inv.currentWeapon.get() != this) return;
    const ShooterPlayer& p = require(inv.player.get());
    const PlayerInput* in = p.object().getComponent<PlayerInput>();
    if (!in || p.dead) return;

    if (reloading && now >= reloadEndTime_) {
        // With 5 of 12 in the magazine and 48 in reserve, 7 move over, leaving 12 and 41; with 3
        // in reserve, all 3 move and the magazine holds 8. This runs before the trigger is read,
        // so the weapon can fire in the same frame.
        const int take = std::min(magazineSize - bulletsLeft, ammo);
        bulletsLeft += take;
        ammo -= take;
        reloading = false;
    }
    if (meleeHitTime_ >= 0 && now >= meleeHitTime_) {
        meleeHitTime_ = -1;
        meleeHit();
    }
    // Handled ahead of the fire-rate check, so a release during the wait between shots still ends
    // the burst.
    if (!in->fireHeld && triggerHeld_ && shotThisPress_) {
        fireReleaseTime = now;
        shotThisPress_ = false;
    }
    triggerHeld_ = in->fireHeld;
    if (in->reloadPressed) startReload();

    const bool ready = now >= inv.switchTime + readyTime && !inv.offhandThrowActive;
    // After a shot at 10.0 with a fireRate of 0.25, nothing new starts before 10.25, and a press
    // in between is not stored.
    if (!ready || now < lastShotTime + fireRate) return;
    const bool trigger = automatic ? in->fireHeld : in->firePressed;
    if (isMelee()) {
        if (trigger || in->meleePressed) {
            lastShotTime = now;
            // The landing check is higher up, so even a delay of 0 lands on a later update.
            meleeHitTime_ = now + meleeSwingDelay;
        }
        return;
    }
    // Lands at once, uses no bullet, and neither waits for a reload nor cancels it.
    if (in->meleePressed) { // a bash with the gun
        lastShotTime = now;
        meleeHit();
        return;
    }
    if (!trigger || reloading) return;
    // Pulling the trigger on an empty magazine reloads instead; startReload does nothing when the
    // reserve is empty too.
    if (bulletsLeft > 0)
        shoot(now);
    else
        startReload();
}

} // namespace gw
