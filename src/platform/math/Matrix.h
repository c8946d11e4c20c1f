#pragma once
// 4x4 matrices, column-major storage (m[col*4+row]), column vectors: p' = M * p.
#include "platform/math/Quaternion.h"

namespace gw {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 zero();
    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat q);
    static Mat4 scaling(Vec3 s);
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // Perspective for a left-handed view space looking down +Z; clip z in [-1, 1]
    // (near maps to -1). fovY in degrees. Degenerate parameters (fov outside (0, 180),
    // aspect <= 0, near <= 0, far <= near) give the identity.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    // Identity when halfHeight or aspect is <= 0 or near == far.
    static Mat4 orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
    // World-to-camera matrix of a camera at `position` with `rotation`.
    static Mat4 lookAt(Vec3 position, Quat rotation);

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Vec4 row(int r) const { return {at(r, 0), at(r, 1), at(r, 2), at(r, 3)}; }
    void setRow(int r, Vec4 v) { at(r, 0) = v.x; at(r, 1) = v.y; at(r, 2) = v.z; at(r, 3) = v.w; }

    Mat4 operator*(const Mat4& o) const;
    Vec4 operator*(Vec4 v) const;
    Mat4 inverse() const;      // general inverse; zero matrix when singular
    Mat4 transposed() const;
    Vec3 transformPoint(Vec3 p) const;      // with perspective divide (none when w is 0)
    Vec3 transformDirection(Vec3 d) const;  // upper 3x3 only
    bool operator==(const Mat4&) const = default;
};

} // namespace gw
