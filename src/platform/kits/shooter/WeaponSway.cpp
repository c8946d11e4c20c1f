/*
 * Eases two sway offsets each frame toward a target opposite the latest turn, so they settle back
 * to zero when turning stops.
 */
#include "platform/kits/shooter/WeaponSway.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/math/MathUtil.h"

namespace gw {

void WeaponSway::start() {
    if (!look) look = engine().findObjectOfType<PlayerLook>();
}

void WeaponSway::update() {
    const float dt = engine().time().deltaTime;
    const PlayerLook* l = look.get();
    if (dt <= 0 || !l) return;
    const float t = dt * swaySpeed;
    // With the defaults, a 10 degree turn aims for -0.02; a 1/60 s frame covers about 13 % of the
    // way.
    localSide = math::lerp(localSide, math::clamp(-l->horizontalDelta * swayAmount, -maxSway, maxSway), t);
    localRaise = math::lerp(localRaise, math::clamp(-l->verticalDelta * swayAmount, -maxSway, maxSway), t);
}

} // namespace gw
