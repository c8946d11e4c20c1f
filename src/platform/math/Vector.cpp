/*
 * Holds the Vec3 operations that need a square root, trigonometry or a guard against tiny lengths.
 * Directions too short to use give a neutral result instead of a division by almost zero.
 */
#include "platform/math/Vector.h"

#include "platform/math/MathUtil.h"
#include "platform/math/detail/SmoothDamp.h"

namespace gw {

namespace {
// Squared length under which a vector has no usable direction (length 1e-5).
constexpr float kMinSqrLength = 1e-10f;
} // namespace

Vec3 Vec3::normalized() const {
    const float len = length();
    if (len < 1e-5f) return zero();
    return *this / len;
}

float angleBetween(Vec3 from, Vec3 to) {
    if (from.sqrLength() < kMinSqrLength || to.sqrLength() < kMinSqrLength) return 0.0f;
    // atan2 keeps precision near 0 and 180 degrees, where acos of the dot does not.
    return std::atan2(cross(from, to).length(), dot(from, to)) * math::kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    // When the cross product has no part along the axis, sign(0) is 1, so the angle comes out
    // positive.
    return angleBetween(from, to) * math::sign(dot(axis, cross(from, to)));
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, math::clamp01(t)); }

Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 diff = target - current;
    const float sqrDist = diff.sqrLength();
    // The zero-distance test prevents a division by zero below. A negative maxDelta skips the
    // arrival test and backs away from the target.
    if (sqrDist == 0.0f || (maxDelta >= 0.0f && sqrDist <= maxDelta * maxDelta)) return target;
    return current + diff * (maxDelta / std::sqrt(sqrDist));
}

Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) {
    const float sqrLen = planeNormal.sqrLength();
    if (sqrLen < kMinSqrLength) return v;
    // Dividing by the squared length allows a normal of any length: (1, 2, 3) against (0, 2, 0)
    // gives (1, 0, 3).
    return v - planeNormal * (dot(v, planeNormal) / sqrLen);
}

Vec3 reflect(Vec3 direction, Vec3 normal) {
    const Vec3 n = normal.normalized();
    // A near-zero normal becomes the zero vector, which leaves direction unchanged.
    return direction - n * (2.0f * dot(direction, n));
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed) {
    return math::detail::smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

} // namespace gw
