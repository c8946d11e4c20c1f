/*
 * Eases one value, aimBlend, between hip and sights, and derives bob, field of view and weapon
 * position from it. update reads the player's zoomed flag and the look's turn, then places the
 * holder. Without a holder it stops after blend, bob and offsets, so fieldOfView keeps its last
 * value.
 */
#include "platform/kits/shooter/PlayerAiming.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/kits/shooter/WeaponSway.h"
#include "platform/math/MathUtil.h"

namespace gw {

void PlayerAiming::start() {
    player_ = object().getComponent<ShooterPlayer>();
    look_ = engine().findObjectOfType<PlayerLook>();
    fieldOfView = defaultFov;
}

void PlayerAiming::update() {
    const float dt = engine().time().deltaTime;
    if (dt <= 0) return;
    const ShooterPlayer& player = require(player_.get());
    const bool aiming = player.zoomed;
    // With aimSpeed 10 and a 0.02 s frame the factor is 0.2, so the blend goes 0, 0.2, 0.36 and on
    // towards 1.
    aimBlend = math::lerp(aimBlend, aiming ? 1.0f : 0.0f, dt * aimSpeed);
    const float bob = math::lerpUnclamped(hipBobAmount, aimBobAmount, aimBlend);
    posBobAmtX = posBobAmtY = bob;
    angleBobAmtX = angleBobAmtY = angleBobAmtZ = bob;

    if (const PlayerLook* l = look_.get()) {
        // The minus sign makes the weapon trail the turn: a delta of 20 aims for -0.03, and 40
        // would give -0.06 but is held at -0.05.
        side = math::lerp(side, math::clamp(-l->horizontalDelta * sideAmount, -maxOffset, maxOffset),
                          dt * offsetSpeed);
        raise = math::lerp(raise, math::clamp(-l->verticalDelta * raiseAmount, -maxOffset, maxOffset),
                           dt * offsetSpeed);
    }

    Object* holder = player.weaponObj.get();
    if (!holder) return;
    if (holder != holder_.get()) {
        holder_ = *holder;
        // These handles belong to the previous holder; clearing them makes the lookups below
        // search the new one.
        inventory_ = nullptr;
        sway_ = nullptr;
    }
    if (!inventory_) inventory_ = holder->getComponent<WeaponInventory>();
    if (!sway_) sway_ = holder->getComponent<WeaponSway>();
    float zoom = aimFov;
    if (const WeaponInventory* inv = inventory_.get())
        if (const Weapon* w = inv->currentWeapon.get(); w && w->zoomFov > 0) zoom = w->zoomFov;
    fieldOfView = math::lerpUnclamped(defaultFov, zoom, aimBlend);

    Vec3 offset{side, raise + jumpAmt, 0};
    if (const WeaponSway* sway = sway_.get(); sway && sway->isEnabled())
        offset += Vec3{sway->localSide, sway->localRaise, 0};
    holder->transform().setLocalPosition(lerp(hipPosition, aimPosition, aimBlend) + offset);
}

} // namespace gw
