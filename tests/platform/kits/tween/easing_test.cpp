/*
 * Tests evaluateEase in two ways: a sweep that holds a range of curves to the same end points and
 * clamping, and a table of single values that tells the curves apart.
 */
#include "platform/kits/tween/Easing.h"

#include <gtest/gtest.h>

namespace gw {
namespace {

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneAndClampsItsInput) {
    // The sweep goes by the enum's integer values, so a curve declared outside Linear to OutBounce
    // would not be covered.
    for (int e = int(Ease::Linear); e <= int(Ease::OutBounce); ++e) {
        const Ease ease = Ease(e);
        EXPECT_NEAR(evaluateEase(ease, 0), 0, 1e-6f) << e;
        EXPECT_NEAR(evaluateEase(ease, 1), 1, 1e-6f) << e;
        EXPECT_NEAR(evaluateEase(ease, -3), 0, 1e-6f) << e;
        EXPECT_NEAR(evaluateEase(ease, 7), 1, 1e-6f) << e;
    }
}

TEST(Easing, KnownValues) {
    struct Case {
        Ease ease;
        float t, expected;
    };
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it mirrors to 1 - 0.125. The first
    // bounce arc is 7.5625 * t * t, so 0.2 gives 0.3025. InBounce at 0.5 is one minus OutBounce
    // there: 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutBack, 0.5f, 1.0876975f}, // overshoots
        {Ease::InBack, 0.5f, -0.0876975f}, // pulls back first
        {Ease::OutElastic, 0.1f, 1.25f},
        // Out-bounce: the top of each arc, and its bottoms.
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::OutBounce, 1.5f / 2.75f, 0.75f},
        {Ease::OutBounce, 2 / 2.75f, 1.0f},
        {Ease::OutBounce, 2.25f / 2.75f, 0.9375f},
        {Ease::OutBounce, 2.625f / 2.75f, 0.984375f},
        {Ease::OutBounce, 0.2f, 0.3025f},
        {Ease::InBounce, 0.5f, 0.234375f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(evaluateEase(c.ease, c.t), c.expected, 1e-5f) << int(c.ease) << " at " << c.t;
}

} // namespace
} // namespace gw
