#pragma once
// One critically damped spring shared by the scalar and vector smoothDamp.
#include "platform/math/Vector.h"

#include <algorithm>
#include <cmath>

namespace gw::math::detail {

inline float dotOf(float a, float b) { return a * b; }
inline float dotOf(Vec3 a, Vec3 b) { return dot(a, b); }

// omega = 2 / smoothTime, with exp(-x) approximated by a cubic so a frame costs no exp().
template <class T>
T smoothDamp(T current, T target, T& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (smoothTime <= 1e-4f) {
        velocity = T{};
        return target;
    }
    if (!(deltaTime > 0.0f)) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const T originalTarget = target;
    T change = current - target;
    const float maxChange = std::max(maxSpeed, 0.0f) * smoothTime;
    const float sqrChange = dotOf(change, change);
    if (sqrChange > maxChange * maxChange) change = change * (maxChange / std::sqrt(sqrChange));
    target = current - change;

    const T temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    T output = target + (change + temp) * decay;

    // The cubic is not exact: never let the result pass the target.
    if (dotOf(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        velocity = T{};
    }
    return output;
}

} // namespace gw::math::detail
