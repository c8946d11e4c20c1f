#pragma once
// Easing curves for tweens: the usual polynomial, back, elastic and bounce shapes. Each maps progress
// t in [0, 1] (clamped) to eased progress, 0 at t = 0 and 1 at t = 1; back and elastic overshoot
// in between.
namespace gw {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    OutElastic,
    InBounce,
    OutBounce,
};

// Used wherever a tween names no easing: fast start, gentle arrival, no overshoot.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float evaluateEase(Ease ease, float t);

} // namespace gw
