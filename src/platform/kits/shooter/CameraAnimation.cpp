/*
 * Turns the walker's horizontal speed into a phase and derives the moving bob values from it, so
 * sway and dip stay in step. When no time has passed or there is no walker, the values stay as
 * they were.
 */
#include "platform/kits/shooter/CameraAnimation.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/math/MathUtil.h"

namespace gw {

void CameraAnimation::start() {
    if (!walker) walker = engine().findObjectOfType<PlayerWalker>();
}

void CameraAnimation::update() {
    const float dt = engine().time().deltaTime;
    const PlayerWalker* w = walker.get();
    if (dt <= 0 || !w) return;
    const float speed = std::sqrt(w->velocity.x * w->velocity.x + w->velocity.z * w->velocity.z);
    // Each stepLength metres adds pi: at 3 m/s, 0.05 s and 0.75 m the phase gains 0.2 pi.
    if (w->moving && stepLength > 0) {
        // One cycle per two steps; the height dips on every step.
        phase_ = std::fmod(phase_ + math::kPi * speed * dt / stepLength, 2 * math::kPi);
        const float strength = w->walkSpeed > 0 ? math::clamp(speed / w->walkSpeed, 0, 1.5f) : 1.0f;
        const float s = std::sin(phase_);
        camPosAnimX = s * sideBob * strength;
        camPosAnimY = -0.5f * (1 - std::cos(2 * phase_)) * heightBob * strength;
        camAngleAnimX = s * angleBob * strength;
        camAngleAnimY = std::cos(2 * phase_) * angleBob * strength;
        camAngleAnimZ = s * angleBob * strength;
    } else {
        // Clamped so that a long frame cannot overshoot: 0.25 s at 6 gives 1.5, cut to 1, which
        // lands the values on 0.
        const float k = math::clamp01(dt * settleSpeed);
        camPosAnimX -= camPosAnimX * k;
        camPosAnimY -= camPosAnimY * k;
        camAngleAnimX -= camAngleAnimX * k;
        camAngleAnimY -= camAngleAnimY * k;
        camAngleAnimZ -= camAngleAnimZ * k;
    }
}

} // namespace gw
