/*
 * Builds, combines and inverts 4x4 transforms. World placement comes from trs, the camera side
 * from lookAt and then perspective or orthographic, and products chain them with the rightmost
 * matrix applied first. Builders that start from a default Mat4 rely on it being the identity and
 * write only the entries that differ. Bad input doesn't raise an error: projections fall back to
 * the identity and inverse to the zero matrix.
 */
#include "platform/math/Matrix.h"

#include "platform/math/MathUtil.h"

namespace gw {

Mat4 Mat4::zero() {
    Mat4 r;
    for (float& v : r.m)
        v = 0.0f;
    return r;
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // Scaling by 2/|q|^2 keeps a slightly denormalised quaternion a pure rotation.
    const float n = dot(q, q);
    // A zero quaternion has no direction to rescale, and 2/n would be infinite.
    if (n == 0.0f) return identity();
    const float s = 2.0f / n;
    const float xx = q.x * q.x * s, yy = q.y * q.y * s, zz = q.z * q.z * s;
    const float xy = q.x * q.y * s, xz = q.x * q.z * s, yz = q.y * q.z * s;
    const float wx = q.w * q.x * s, wy = q.w * q.y * s, wz = q.w * q.z * s;
    Mat4 r;
    r.at(0, 0) = 1 - (yy + zz);
    r.at(0, 1) = xy - wz;
    r.at(0, 2) = xz + wy;
    r.at(1, 0) = xy + wz;
    r.at(1, 1) = 1 - (xx + zz);
    r.at(1, 2) = yz - wx;
    r.at(2, 0) = xz - wy;
    r.at(2, 1) = yz + wx;
    r.at(2, 2) = 1 - (xx + yy);
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

// Gives translation * rotation * scaling without two full products. Points are scaled first, then
// rotated, then moved.
Mat4 Mat4::trs(Vec3 t, Quat rot, Vec3 s) {
    Mat4 r = rotation(rot);
    // Scaling on the right multiplies whole columns, so each local axis is stretched before it is
    // turned. Multiplying rows would stretch along the parent's axes instead.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            r.at(row, col) *= s[col];
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
    // The conditions are stated positively and negated as a whole, so a NaN parameter is rejected
    // too.
    if (!(fovYDegrees > 0.0f && fovYDegrees < 180.0f && aspect > 0.0f && nearPlane > 0.0f &&
          farPlane > nearPlane))
        return identity();
    // Cotangent of half the vertical angle: 90 degrees gives 1, and a narrower view gives more
    // magnification.
    const float f = 1.0f / std::tan(fovYDegrees * 0.5f * math::kDeg2Rad);
    const float depth = farPlane - nearPlane;
    Mat4 r = zero();
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Depth is mapped so that the divide by w lands on -1 to 1. With near 1 and far 3 the two
    // entries are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 = 1.
    r.at(2, 2) = (farPlane + nearPlane) / depth;
    r.at(2, 3) = -2.0f * farPlane * nearPlane / depth;
    r.at(3, 2) = 1.0f; // clip w = view z: the camera looks down +Z
    return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    // Only equal planes are refused; far below near is accepted and reverses the depth direction.
    if (!(halfHeight > 0.0f && aspect > 0.0f && farPlane != nearPlane)) return identity();
    const float depth = farPlane - nearPlane;
    Mat4 r;
    r.at(0, 0) = 1.0f / (halfHeight * aspect);
    r.at(1, 1) = 1.0f / halfHeight;
    // Depth is linear here, as w stays 1. Near 1 and far 3 give 1 and -2, so z = 1 maps to -1 and
    // z = 3 to 1.
    r.at(2, 2) = 2.0f / depth;
    r.at(2, 3) = -(farPlane + nearPlane) / depth;
    return r;
}

Mat4 Mat4::lookAt(Vec3 position, Quat rotation) {
    // Inverse of a rigid transform: transposed rotation, then the rotated-back negated position.
    Mat4 r = Mat4::rotation(rotation).transposed();
    // r is already the inverse rotation at this point. A camera at (0, 0, -10) with no rotation
    // gets t = (0, 0, 10), which puts the world origin 10 units ahead of it.
    const Vec3 t = r.transformDirection(-position);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    // The product is gathered in a separate matrix, so either operand may also be the destination
    // of the assignment.
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += at(row, k) * o.at(k, col);
            r.at(row, col) = sum;
        }
    return r;
}

Vec4 Mat4::operator*(Vec4 v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Mat4 Mat4::inverse() const {
    // Cofactor expansion through the 2x2 minors of the top two and bottom two rows.
    const float a00 = at(0, 0), a01 = at(0, 1), a02 = at(0, 2), a03 = at(0, 3);
    const float a10 = at(1, 0), a11 = at(1, 1), a12 = at(1, 2), a13 = at(1, 3);
    const float a20 = at(2, 0), a21 = at(2, 1), a22 = at(2, 2), a23 = at(2, 3);
    const float a30 = at(3, 0), a31 = at(3, 1), a32 = at(3, 2), a33 = at(3, 3);

    // The s values are minors of rows 0 and 1, the c values of rows 2 and 3. Each s is paired with
    // the c built from the other two columns: s0 uses columns 0 and 1, c5 columns 2 and 3.
    const float s0 = a00 * a11 - a10 * a01, s1 = a00 * a12 - a10 * a02, s2 = a00 * a13 - a10 * a03;
    const float s3 = a01 * a12 - a11 * a02, s4 = a01 * a13 - a11 * a03, s5 = a02 * a13 - a12 * a03;
    const float c5 = a22 * a33 - a32 * a23, c4 = a21 * a33 - a31 * a23, c3 = a21 * a32 - a31 * a22;
    const float c2 = a20 * a33 - a30 * a23, c1 = a20 * a32 - a30 * a22, c0 = a20 * a31 - a30 * a21;

    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Singular relative to the matrix's own scale (Hadamard's bound on |det|), so a
    // rank-deficient matrix that rounding left with a tiny determinant still counts.
    float bound = 1.0f;
    // The bound is the product of the column lengths. A uniform scale of 0.001 has a determinant
    // of 1e-9 but also a bound of 1e-9, so it still inverts; a fixed threshold could reject it.
    for (int col = 0; col < 4; ++col) {
        const float* c = &m[col * 4];
        bound *= std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2] + c[3] * c[3]);
    }
    // A zero column makes both sides 0 and fails the strict comparison, and a NaN determinant
    // fails it as well.
    if (!(std::fabs(det) > 1e-6f * bound) || !std::isfinite(det)) return zero();
    const float inv = 1.0f / det;

    Mat4 r;
    // Each entry is a signed 3x3 cofactor, already transposed, built from the shared minors. The
    // signs and index order depend on how s and c are defined above, so change them together.
    r.at(0, 0) = (a11 * c5 - a12 * c4 + a13 * c3) * inv;
    r.at(0, 1) = (-a01 * c5 + a02 * c4 - a03 * c3) * inv;
    r.at(0, 2) = (a31 * s5 - a32 * s4 + a33 * s3) * inv;
    r.at(0, 3) = (-a21 * s5 + a22 * s4 - a23 * s3) * inv;
    r.at(1, 0) = (-a10 * c5 + a12 * c2 - a13 * c1) * inv;
    r.at(1, 1) = (a00 * c5 - a02 * c2 + a03 * c1) * inv;
    r.at(1, 2) = (-a30 * s5 + a32 * s2 - a33 * s1) * inv;
    r.at(1, 3) = (a20 * s5 - a22 * s2 + a23 * s1) * inv;
    r.at(2, 0) = (a10 * c4 - a11 * c2 + a13 * c0) * inv;
    r.at(2, 1) = (-a00 * c4 + a01 * c2 - a03 * c0) * inv;
    r.at(2, 2) = (a30 * s4 - a31 * s2 + a33 * s0) * inv;
    r.at(2, 3) = (-a20 * s4 + a21 * s2 - a23 * s0) * inv;
    r.at(3, 0) = (-a10 * c3 + a11 * c1 - a12 * c0) * inv;
    r.at(3, 1) = (a00 * c3 - a01 * c1 + a02 * c0) * inv;
    r.at(3, 2) = (-a30 * s3 + a31 * s1 - a32 * s0) * inv;
    r.at(3, 3) = (a20 * s3 - a21 * s1 + a22 * s0) * inv;
    return r;
}

Mat4 Mat4::transposed() const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            r.at(row, col) = at(col, row);
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    // The w of 1 is what lets the translation column take part.
    const Vec4 v = *this * Vec4(p, 1.0f);
    // w == 0 is a point at infinity: hand back the direction rather than infinities.
    if (v.w == 0.0f || v.w == 1.0f) return v.xyz();
    return v.xyz() * (1.0f / v.w);
}

// Translation is left out, but scale isn't: the result keeps the matrix's stretch and is not
// normalised.
Vec3 Mat4::transformDirection(Vec3 d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

} // namespace gw
