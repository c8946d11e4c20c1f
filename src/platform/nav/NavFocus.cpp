#include "platform/nav/NavFocus.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavSystem.h"

namespace gw {

bool NavFocus::watches(Vec3 position) const {
    const Vec3 eye = transform().position();
    const Vec3 toAgent = position - eye;
    const float squared = toAgent.sqrLength();
    if (squared <= nearRadius * nearRadius) return true;
    if (squared > sightRange * sightRange) return false;
    // Across the ground: looking up or down still sees what stands ahead.
    const Vec3 ahead{transform().forward().x, 0, transform().forward().z};
    const Vec3 flat{toAgent.x, 0, toAgent.z};
    const float across = ahead.length() * flat.length();
    if (across < 1e-6f) return true; // looking straight up or down, or standing right above it
    return dot(ahead, flat) >= std::cos(sightHalfAngle * math::kDeg2Rad) * across;
}

void NavFocus::onEnable() {
    system_ = &engine().system<NavSystem>();
    system_->registerFocus(*this);
}

void NavFocus::onDisable() {
    if (system_) system_->unregisterFocus(*this);
    system_ = nullptr;
}

} // namespace gw
