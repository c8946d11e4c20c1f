#include "platform/math/Quaternion.h"

#include "platform/math/MathUtil.h"

#include <algorithm>

namespace gw {

namespace {

// Rotation matrix rows of a unit quaternion (r[row][col]), the same formula Mat4::rotation uses.
struct Basis {
    float r[3][3];
};

Basis basisOf(Quat q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
             {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
             {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// Quaternion of an orthonormal basis given by its columns.
Quat fromBasis(Vec3 c0, Vec3 c1, Vec3 c2) {
    // Pick the largest of w, x, y, z to divide by, so no branch loses precision.
    const float trace = c0.x + c1.y + c2.z;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(c1.z - c2.y) / s, (c2.x - c0.z) / s, (c0.y - c1.x) / s, 0.25f * s};
    } else if (c0.x > c1.y && c0.x > c2.z) {
        const float s = std::sqrt(1.0f + c0.x - c1.y - c2.z) * 2.0f;
        q = {0.25f * s, (c1.x + c0.y) / s, (c2.x + c0.z) / s, (c1.z - c2.y) / s};
    } else if (c1.y > c2.z) {
        const float s = std::sqrt(1.0f + c1.y - c0.x - c2.z) * 2.0f;
        q = {(c1.x + c0.y) / s, 0.25f * s, (c2.y + c1.z) / s, (c2.x - c0.z) / s};
    } else {
        const float s = std::sqrt(1.0f + c2.z - c0.x - c1.y) * 2.0f;
        q = {(c2.x + c0.z) / s, (c2.y + c1.z) / s, 0.25f * s, (c0.y - c1.x) / s};
    }
    return q.normalized();
}

} // namespace

// Sine and cosine of a half angle. Most turns are about one axis: a zero angle needs no call, as the
// sine of a zero is that zero (sign and all) and its cosine exactly 1.
static void halfTurn(float degrees, float& s, float& c) {
    const float half = degrees * 0.5f * math::kDeg2Rad;
    if (half == 0.0f) {
        s = half;
        c = 1.0f;
    } else {
        s = std::sin(half);
        c = std::cos(half);
    }
}

Quat Quat::euler(float pitchX, float yawY, float rollZ) {
    float sp, cp, sy, cy, sr, cr;
    halfTurn(pitchX, sp, cp);
    halfTurn(yawY, sy, cy);
    halfTurn(rollZ, sr, cr);
    const Quat pitch{sp, 0, 0, cp};
    const Quat yaw{0, sy, 0, cy};
    const Quat roll{0, 0, sr, cr};
    return yaw * pitch * roll;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    const Vec3 n = axis.normalized();
    if (n == Vec3::zero()) return identity();
    const float half = degrees * 0.5f * math::kDeg2Rad;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    const Vec3 r = cross(up, f).normalized();
    // Looking along `up` (or a zero up) leaves roll undefined: take the shortest turn from +Z.
    if (r == Vec3::zero()) return fromToRotation(Vec3::forward(), f);
    return fromBasis(r, cross(f, r), f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) return identity();
    const float d = dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrLength() < 1e-6f) axis = cross(Vec3::up(), a);
        axis = axis.normalized();
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vec3 c = cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vec3 Quat::eulerAngles() const {
    const Basis b = basisOf(normalized());
    const float cosPitch = std::sqrt(b.r[1][0] * b.r[1][0] + b.r[1][1] * b.r[1][1]);
    const float pitch = std::atan2(-b.r[1][2], cosPitch);
    float yaw, roll;
    if (cosPitch > 1e-4f) {
        yaw = std::atan2(b.r[0][2], b.r[2][2]);
        roll = std::atan2(b.r[1][0], b.r[1][1]);
    } else {
        // Gimbal lock: yaw and roll turn about the same axis; put it all in yaw.
        yaw = std::atan2(-b.r[2][0], b.r[0][0]);
        roll = 0.0f;
    }
    return {math::repeatAngle(pitch * math::kRad2Deg), math::repeatAngle(yaw * math::kRad2Deg),
            math::repeatAngle(roll * math::kRad2Deg)};
}

float angleBetween(Quat a, Quat b) {
    // Angle of the relative rotation; atan2 stays precise for small angles.
    const Quat r = a.inverse() * b;
    const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    return 2.0f * std::atan2(s, std::fabs(r.w)) * math::kRad2Deg;
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, math::clamp01(t)); }

Quat slerpUnclamped(Quat a, Quat b, float t) {
    float d = dot(a, b);
    if (d < 0.0f) { // q and -q are the same rotation: take the short way
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    if (d > 0.9995f) { // nearly equal: the linear blend is exact enough and never divides by ~0
        wa = 1.0f - t;
        wb = t;
    } else {
        const float theta = std::acos(std::min(d, 1.0f));
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quat lerp(Quat a, Quat b, float t) {
    t = math::clamp01(t);
    const float sb = dot(a, b) < 0.0f ? -t : t;
    const float sa = 1.0f - t;
    return Quat{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}
        .normalized();
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    const float angle = angleBetween(from, to);
    if (angle == 0.0f || maxDegrees >= angle) return to;
    return slerpUnclamped(from, to, maxDegrees / angle);
}

} // namespace gw
