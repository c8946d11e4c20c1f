/*
 * Runs tweens inside the engine fixture, where stepping frames moves them on instead of direct
 * calls to a pool. The tests start tweens on scene objects, step frames of 1/60 s, then read back
 * scales, callback results and the active count. Between them they cover scaled and unscaled time,
 * chains built from completion callbacks, and tweens whose object is cancelled or destroyed.
 */
#include "platform/kits/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/EngineFixture.h"

namespace gw {
namespace {

struct TweenSystemFixture : test::EngineFixture {
    // The base fixture is constructed before this member, so its engine already exists when the
    // reference is bound.
    TweenSystem& tweens = engine.system<TweenSystem>();
};

TEST_F(TweenSystemFixture, ScaleTweenStartsFromTheCurrentScaleAndLandsOnTarget) {
    Object& button = create("PlayButton");
    button.transform().setLocalScale(Vec3(2, 2, 2));
    bool done = false;
    tweens.scale(button.transform(), 1.0f, 0.5f).setEase(Ease::Linear).setOnComplete([&] { done = true; });
    stepFrames(15); // 0.25 s
    EXPECT_NEAR(button.transform().localScale().x, 1.5f, 1e-4f);
    // That makes 31 frames, one more than the 30 in 0.5 s, so rounding in the summed frame times
    // cannot leave the tween just short of its end.
    stepFrames(16);
    EXPECT_EQ(button.transform().localScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(done);
}

TEST_F(TweenSystemFixture, AtTimeScaleZeroOnlyUnscaledTweensRun) {
    Object& panel = create("Panel");
    Object& pulse = create("Pulse");
    pulse.transform().setLocalScale(Vec3(1, 1, 1));
    float fill = 0;
    engine.setTimeScale(0);
    tweens.value(panel, 0, 1, 0.25f, [&](float v) { fill = v; }).setUnscaledTime();
    tweens.scale(pulse.transform(), 0.95f, 0.75f).setPingPong();
    // 20 frames are about 0.33 s, enough to finish the 0.25 s fill, while the pulse on game time
    // must not move at all.
    stepFrames(20);
    EXPECT_FLOAT_EQ(fill, 1);
    EXPECT_EQ(pulse.transform().localScale(), Vec3(1, 1, 1));
    engine.setTimeScale(1);
    // One leg of the ping-pong lasts 0.75 s, so the pulse is now at its far end, 0.95, about to
    // turn back.
    stepSeconds(0.75f);
    EXPECT_NEAR(pulse.transform().localScale().x, 0.95f, 1e-3f);
}

// The settings panel: a 0.25 s fill, then five buttons popping in one after another (0.2 s each,
// out-bounce), all in unscaled time while the game is paused: 1.25 s in all, not a frame per link more.
TEST_F(TweenSystemFixture, ChainOfSixTweensTakesTheSumOfItsDurationsWhilePaused) {
    Object& panel = create("SettingPanel");
    std::vector<Object*> buttons;
    for (int i = 0; i < 5; ++i) {
        buttons.push_back(&create("Button" + std::to_string(i)));
        buttons.back()->transform().setLocalScale(Vec3::zero());
    }
    engine.setTimeScale(0);
    bool open = false;
    // Held in a std::function so that the lambda can call itself by name. The index is captured by
    // value in the callback because that callback runs after this call has returned.
    std::function<void(std::size_t)> popIn = [&](std::size_t i) {
        if (i == buttons.size()) {
            open = true;
            return;
        }
        tweens.scale(buttons[i]->transform(), 1.0f, 0.2f)
            .setEase(Ease::OutBounce)
            .setUnscaledTime()
            .setOnComplete([&, i] { popIn(i + 1); });
    };
    float fill = 0;
    tweens.value(panel, 0, 1, 0.25f, [&](float v) { fill = v; }).setUnscaledTime().setOnComplete([&] {
        popIn(0);
    });
    // The chain needs 75 frames, so 74 must be too few and 76 enough. Losing a frame at each link
    // would push the end past frame 76.
    stepFrames(74); // 1.233 s
    EXPECT_FALSE(open);
    stepFrames(2); // 1.267 s
    EXPECT_TRUE(open);
    EXPECT_FLOAT_EQ(fill, 1);
    for (Object* b : buttons)
        EXPECT_EQ(b->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(TweenSystemFixture, CancelAllOfAnObjectAndDestroyedObjectsEndQuietly) {
    Object& a = create("A");
    Object& b = create("B");
    Object& c = create("C");
    int completions = 0;
    tweens.scale(a.transform(), 2.0f, 0.5f).setOnComplete([&] { ++completions; });
    tweens.value(a, 0, 1, 0.5f, [](float) {}).setOnComplete([&] { ++completions; });
    tweens.scale(b.transform(), 2.0f, 0.5f).setOnComplete([&] { ++completions; });
    tweens.scale(c.transform(), 2.0f, 0.5f).setOnComplete([&] { ++completions; });
    // Both of A's tweens count, the value tween too, because it was started with A as its owner.
    EXPECT_EQ(tweens.cancelAll(a), 2);
    // A few frames put B's tween part of the way along before its object is destroyed.
    stepFrames(3);
    engine.destroy(b);
    stepSeconds(1);
    EXPECT_EQ(completions, 1); // only C's
    EXPECT_EQ(a.transform().localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(tweens.activeCount(), 0);
}

} // namespace
} // namespace gw
