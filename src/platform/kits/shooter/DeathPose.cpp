/*
 * Advances a clock to kFallSeconds and poses the model from the fraction reached; the clamp makes
 * the last pose exactly t = 1, after which update returns early.
 */
#include "platform/kits/shooter/DeathPose.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace gw {

void DeathPose::start() {
    if (Transform* model = object().transform().find("Model")) model_ = model->object();
    pose(0);
}

void DeathPose::update() {
    if (elapsed_ >= kFallSeconds) return;
    elapsed_ = std::min(kFallSeconds, elapsed_ + engine().time().deltaTime);
    pose(elapsed_ / kFallSeconds);
}

void DeathPose::pose(float t) {
    Object* model = model_.get();
    if (!model) return;
    // Falling gathers speed: the angle goes with the square of the time.
    const float eased = t * t;
    // Half way, at 0.175 s, eased is 0.25: -22.5 degrees and 0.075 m of lift.
    model->transform().setLocalEulerAngles({-90 * eased, 0, 0});
    model->transform().setLocalPosition({0, kLyingLift * eased, 0});
}

} // namespace gw
