#pragma once
// Scalar helpers used all over the game.
#include <algorithm>
#include <cmath>

namespace gw::math {

inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline float clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float moveTowards(float current, float target, float maxDelta);
// Shortest signed difference target - current, in (-180, 180].
float deltaAngle(float current, float target);
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
// Wraps to [0, 360).
float repeatAngle(float degrees);
// Maps an angle to (-180, 180] and clamps it to [min, max] (both in (-180, 180]).
float clampAngle(float degrees, float min, float max);
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = INFINITY);
float smoothStep(float from, float to, float t);
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// Ping-pong of t between 0 and length.
float pingPong(float t, float length);
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}

} // namespace gw::math
