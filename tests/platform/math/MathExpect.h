/*
 * Comparisons return a gtest AssertionResult, so EXPECT_TRUE reports both values when they differ.
 * The vector and quaternion ones print through the stream operators defined first.
 */
#pragma once
// Tolerant comparisons for the math tests.
#include "platform/math/MathUtil.h"
#include "platform/math/Matrix.h"

#include <gtest/gtest.h>

#include <ostream>

namespace gw {
// The operators live in gw beside their types so that argument-dependent lookup finds them from
// other namespaces, such as gw::test.
inline std::ostream& operator<<(std::ostream& os, Vec2 v) { return os << "(" << v.x << ", " << v.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, Vec3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quat q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
} // namespace gw

namespace gw::test {

inline constexpr float kEps = 1e-4f;

// Measures the distance between the points, not each component, so eps is a radius.
inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float eps = kEps) {
    if ((a - b).length() <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

inline ::testing::AssertionResult near(Vec2 a, Vec2 b, float eps = kEps) {
    if ((a - b).length() <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// Same rotation (q and -q included).
inline ::testing::AssertionResult sameRotation(Quat a, Quat b, float eps = kEps) {
    // The dot product of unit quaternions is the cosine of half the angle between the rotations,
    // so 1 and -1 both mean equal. Inputs must have unit length: two equal quaternions of length 2
    // give 4 and fail.
    if (std::fabs(std::fabs(dot(a, b)) - 1.0f) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

inline ::testing::AssertionResult sameAngle(float a, float b, float eps = 1e-3f) {
    // The difference wraps, so 360 and 0 count as equal.
    if (std::fabs(math::deltaAngle(a, b)) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b << " (degrees)";
}

inline ::testing::AssertionResult near(const Mat4& a, const Mat4& b, float eps = kEps) {
    // Elements are stored column by column: index 13 is row 1, column 3.
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > eps)
            return ::testing::AssertionFailure()
                   << "element row " << i % 4 << " col " << i / 4 << ": " << a.m[i] << " vs " << b.m[i];
    return ::testing::AssertionSuccess();
}

} // namespace gw::test
