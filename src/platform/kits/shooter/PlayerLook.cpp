/*
 * Adds the look deltas to a wanted yaw and pitch, then eases a second, shown pair towards them and
 * turns the pivot to that pair plus recoil. Recoil is kept apart from the wanted angles, so its
 * decay returns the view to where the player was aiming.
 */
#include "platform/kits/shooter/PlayerLook.h"

#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/math/MathUtil.h"

namespace gw {

void PlayerLook::start() {
    if (!input) input = engine().findObjectOfType<PlayerInput>();
    baseRotation = transform().rotation();
    shownHorizontal_ = horizontal;
    shownVertical_ = vertical;
}

void PlayerLook::lookAt(float yawDegrees, float pitchDownDegrees) {
    // The angles become world angles, so the starting rotation must no longer be added beneath
    // them.
    baseRotation = Quat::identity();
    horizontal = yawDegrees;
    // The sign flips because vertical is positive upwards: 100 down becomes -100, then -85 with
    // the default limits.
    vertical = math::clamp(-pitchDownDegrees, minimumY, maximumY);
    playerMovedTime = static_cast<float>(engine().time().time);
}

void PlayerLook::addRecoil(float up, float side) {
    recoilX += up;
    recoilY += side;
}

void PlayerLook::update() {
    const Time& t = engine().time();
    // Cleared before the pause check, so readers see no turn from an earlier frame while time
    // stands still.
    horizontalDelta = 0;
    verticalDelta = 0;
    if (t.deltaTime <= 0) return; // paused: the view stays put
    if (const PlayerInput* in = input.get()) {
        horizontalDelta =
            in->lookX * sensitivity + in->touchLookX * touchSensitivity + in->padLookX * padSensitivity;
        verticalDelta =
            (in->lookY * sensitivity + in->touchLookY * touchSensitivity + in->padLookY * padSensitivity) *
            (invertY ? -1.0f : 1.0f);
    }
    horizontal += horizontalDelta;
    vertical = math::clamp(vertical + verticalDelta, minimumY, maximumY);
    // Capped at 1 so a long frame cannot overshoot: at 8 per second, 0.02 s removes 16% and
    // anything from 0.125 s removes all.
    const float recover = math::clamp01(t.deltaTime * recoilRecovery);
    recoilX -= recoilX * recover;
    recoilY -= recoilY * recover;
    if (thirdPerson) return;

    if (t.time < playerMovedTime + 0.1) {
        shownHorizontal_ = horizontal;
        shownVertical_ = vertical;
        horizontalVelocity_ = verticalVelocity_ = 0;
    } else {
        shownHorizontal_ =
            math::smoothDamp(shownHorizontal_, horizontal, horizontalVelocity_, smoothTime, t.deltaTime);
        shownVertical_ =
            math::smoothDamp(shownVertical_, vertical, verticalVelocity_, smoothTime, t.deltaTime);
    }
    yawRotation = Quat::euler(0, shownHorizontal_ + recoilY, 0);
    // Clamped again with recoil included, since a kick near the limit would otherwise tip the view
    // past it.
    pitchRotation = Quat::euler(-math::clamp(shownVertical_ + recoilX, minimumY, maximumY), 0, 0);
    transform().setRotation(baseRotation * yawRotation * pitchRotation);
}

} // namespace gw
