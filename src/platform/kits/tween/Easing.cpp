/*
 * Turns tween progress into eased progress through one switch over the curve kinds. Input is
 * clamped first, so the formulas see only 0 to 1, though their results may leave that range.
 */
#include "platform/kits/tween/Easing.h"

#include <cmath>

#include "platform/math/MathUtil.h"

namespace gw {

namespace {

float outBounce(float t) {
    // Four parabolic arcs, each a quarter of the previous height.
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

constexpr float kBack = 1.70158f; // 10 % overshoot

} // namespace

float evaluateEase(Ease ease, float t) {
    t = math::clamp01(t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1 - t;
        return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
        const float u = 1 - t;
        return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    }
    case Ease::InBack:
        // Dips to about -0.1 near t = 0.42 before rising to 1.
        return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
        const float u = t - 1;
        return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    case Ease::OutElastic:
        // At t = 1 the formula gives about 1.0005, so the ends are returned exactly.
        if (t == 0 || t == 1) return t;
        return std::pow(2.0f, -10 * t) * std::sin((10 * t - 0.75f) * (2 * math::kPi / 3)) + 1;
    case Ease::InBounce:
        return 1 - outBounce(1 - t);
    case Ease::OutBounce:
        return outBounce(t);
    }
    // Reached only by a value outside the enum, which then acts as Linear.
    return t;
}

} // namespace gw
