/*
 * Supplies the small value types that the matrix and rotation code computes with. Vectors are
 * passed and returned by value, and only the compound assignments on Vec3 change their object.
 * Simple arithmetic is constexpr and inline, while operations needing guards or trigonometry are
 * declared here and defined elsewhere.
 */
#pragma once
// Vectors in the engine's frame: Y up, +Z forward, +X right (left-handed).
#include <cmath>

namespace gw {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    // Compares components exactly, with no tolerance: values that differ by rounding are unequal,
    // 0 equals -0, and a NaN makes a vector unequal to itself.
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    // Read-only access by axis number, returned by value. Any index other than 0 or 1 yields z,
    // with no range check.
    constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Avoids the square root; enough for comparing lengths, provided the limit is squared too.
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    float length() const { return std::sqrt(sqrLength()); }
    // Unit vector; the zero vector for anything shorter than 1e-5.
    Vec3 normalized() const;
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Order matters, since swapping the arguments flips the sign. In this frame right x up is forward:
// (1, 0, 0) and (0, 1, 0) give (0, 0, 1). Parallel or zero inputs give the zero vector.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Multiplies component by component, as for combining per-axis scales; unlike dot, the result is a
// vector.
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// Unsigned angle in degrees between two directions (0 when either is near zero).
float angleBetween(Vec3 from, Vec3 to);
// Signed angle in degrees around `axis`, from `from` to `to`.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 lerp(Vec3 a, Vec3 b, float t);           // t clamped to [0,1]
// t outside 0 to 1 extrapolates: from 0 to 10, t = 1.5 gives 15 in that component.
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
// Moves in a straight line by at most a non-negative maxDelta and returns target itself on
// arrival, so repeated steps end exactly there. From the origin to (3, 4, 0) with maxDelta 2, the
// step is 2/5 of the way: (1.2, 1.6, 0).
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Removes the part of v along the normal, which needn't be unit length. A near-zero normal returns
// v unchanged.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
Vec3 reflect(Vec3 direction, Vec3 normal); // normal of any length
// Critically damped spring towards `target`; `velocity` is held by the caller.
// smoothTime 0 reaches the target at once (velocity zeroed).
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = INFINITY);

// Homogeneous vector for Mat4 products: w = 1 makes the translation column count in full, w = 0
// leaves it out. The default w is 0.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(Vec3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
    constexpr Vec4 operator+(Vec4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vec4 operator-(Vec4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vec4&) const = default;
    // Drops w without dividing by it; a perspective divide is up to the caller, as in
    // Mat4::transformPoint.
    constexpr Vec3 xyz() const { return {x, y, z}; }
};
constexpr float dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Colour, linear 0..1 channels.
struct Color {
    // A default colour is opaque white, unlike the vectors, which start at zero.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

} // namespace gw
