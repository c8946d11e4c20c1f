#include "camera/TranslateParticle.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/math/MathUtil.h"

namespace {

// `current` turned toward `target` by at most `maxRadians`, its length kept.
gw::Vec3 rotateTowards(gw::Vec3 current, gw::Vec3 target, float maxRadians) {
    const float length = current.length();
    if (length == 0.0f || target.sqrLength() == 0.0f) return current;
    const float angle = gw::angleBetween(current, target) * gw::math::kDeg2Rad;
    if (angle <= maxRadians) return target / target.length() * length;
    // From unit vectors, divided by hand: a near-opposite target gives a tiny axis that still counts.
    gw::Vec3 axis = gw::cross(current / length, target / target.length());
    if (axis.sqrLength() < 1e-12f) { // opposite: turn about any axis square to it
        axis = gw::cross(current, gw::Vec3::up());
        if (axis.sqrLength() < 1e-12f) axis = gw::cross(current, gw::Vec3::right());
    }
    axis = axis / axis.length();
    return gw::Quat::angleAxis(maxRadians * gw::math::kRad2Deg, axis) * current;
}

} // namespace

void TranslateParticle::update() {
    const gw::Vec3 d = target->transform().position() - transform().position();
    const gw::Vec3 heading = rotateTowards(transform().forward(), d, 10.0f * gw::gameTime().deltaTime);
    transform().setRotation(gw::Quat::lookRotation(heading));
}
