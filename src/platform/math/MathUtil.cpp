/*
 * Steps, blends, wraps and damps plain floats and angles in degrees. The angle versions rest on
 * deltaAngle, which turns two angles into the short signed way between them. Nothing is stored
 * here: damping keeps its velocity in the caller's variable.
 */
#include "platform/math/MathUtil.h"

#include "platform/math/detail/SmoothDamp.h"

namespace gw::math {

float moveTowards(float current, float target, float maxDelta) {
    const float diff = target - current;
    if (std::fabs(diff) <= maxDelta) return target;
    // A negative maxDelta fails the test above and moves away from the target.
    return current + sign(diff) * maxDelta;
}

float deltaAngle(float current, float target) {
    float d = std::fmod(target - current, 360.0f);
    // Exactly -180 becomes 180, so half turns have one sign. From 350 to 10, fmod gives -340 and
    // the result is 20.
    if (d <= -180.0f)
        d += 360.0f;
    else if (d > 180.0f)
        d -= 360.0f;
    return d;
}

// The result isn't wrapped: halfway from 350 to 10 is 360, not 0.
float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (std::fabs(d) <= maxDelta) return target;
    return current + sign(d) * maxDelta;
}

float repeatAngle(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative input rounds up to exactly 360 after the add.
    if (r >= 360.0f) r = 0.0f;
    return r + 0.0f; // turns -0 into +0
}

float clampAngle(float degrees, float min, float max) { return clamp(deltaAngle(0.0f, degrees), min, max); }

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    return detail::smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Damps towards the equivalent target nearest to current, so the spring never goes the long
    // way round.
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, deltaTime,
                      maxSpeed);
}

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * t;
}

float pingPong(float t, float length) {
    // Written as a negation so that a NaN length also returns 0.
    if (!(length > 0.0f)) return 0.0f;
    const float period = 2.0f * length;
    float r = std::fmod(t, period);
    if (r < 0.0f) r += period;
    // With length 3, t = 4 gives 3 - |4 - 3| = 2, already on the way back.
    return length - std::fabs(r - length);
}

} // namespace gw::math
