// The on-screen overlay fade: what it draws, where its fades stop, and its guards.
#include <gtest/gtest.h>

#include <cmath>

#include "level/CameraFade.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

// Draws one plain label after the overlay in every GUI pass.
class LaterLabel : public Behaviour {
  protected:
    // Sets neither depth nor tint, so it is drawn with whatever the pass holds at that point and
    // would show anything the overlay left behind.
    void onGUI() override { Gui::label({0, 0, 10, 10}, "later"); }
};

class CameraFadeTest : public EngineFixture {
  protected:
    CameraFade& make(float startAlpha = 1) {
        Object& o = create("CameraFade");
        CameraFade& fade = o.addComponent<CameraFade>();
        fade.startAlpha = startAlpha;
        fade.fadeTexture = std::make_shared<Texture>(4, 4);
        fade.fadeTexture->setName("fadeBlack");
        // The 0.5 here must not reach the screen: the drawn tint takes red, green and blue from
        // this colour and its alpha from currentAlpha.
        fade.alphaColor = {0.2f, 0.1f, 0, 0.5f};
        // The fields are set before this frame because the first run takes currentAlpha from
        // startAlpha. Set afterwards, startAlpha would come too late for the test.
        stepFrames(1); // the first run
        return fade;
    }
    std::span<const GuiCommand> drawn() { return engine.system<UiSystem>().gui().commands(); }
};

TEST_F(CameraFadeTest, KeepsItsStartAlphaAndCoversTheScreenUntilAFadeIsAsked) {
    CameraFade& fade = make();
    EXPECT_TRUE(log.contains("Starting FadeInOut"));
    ASSERT_TRUE(fade.dummyTex);
    EXPECT_EQ(fade.dummyTex->width(), 1);
    EXPECT_EQ(fade.dummyTex->height(), 1);
    // Longer than the default fade of 2 s, so a fade that started by itself would have changed the
    // alpha by now.
    stepSeconds(3);
    EXPECT_EQ(fade.currentAlpha, 1.0f);
    ASSERT_EQ(drawn().size(), 1u);
    const GuiCommand& c = drawn()[0];
    const Vec2 screen = Gui::screenSize();
    EXPECT_EQ(c.rect, (PixelRect{-10, -10, screen.x + 10, screen.y + 10}));
    EXPECT_EQ(c.depth, -1000);
    EXPECT_EQ(c.background, "fadeBlack");
    EXPECT_EQ(c.text, "");
    EXPECT_EQ(c.tint, (Color{0.2f, 0.1f, 0, 1}));
}

TEST_F(CameraFadeTest, FadesTowardsTheTargetAndStopsThereOrDoesNothingWhenAlreadyPastIt) {
    enum Call { In, Out };
    // The duration covers the distance from the current alpha to the target, not a full 0 to 1.
    // From 0.2 out to 0.8 in 2 s is 0.3 a second, so 0.5 after the first second. Starting at 0.3,
    // a fade in to 0.5 is already past its target and stays at 0.3.
    const struct {
        float start;
        Call call;
        float duration, to;
        float afterHalf, atEnd;
    } cases[] = {
        {1, In, 2, 0, 0.5f, 0},           {1, In, 2, 0.5f, 0.75f, 0.5f}, {0.5f, In, 2, 0.5f, 0.5f, 0.5f},
        {0.3f, In, 2, 0.5f, 0.3f, 0.3f},  {0, Out, 2, 1, 0.5f, 1},       {0.2f, Out, 2, 0.8f, 0.5f, 0.8f},
        {0.9f, Out, 2, 0.8f, 0.9f, 0.9f}, {1, Out, 2, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << (c.call == In ? " in to " : " out to ") << c.to);
        CameraFade& fade = make(c.start);
        if (c.call == In)
            fade.FadeIn(c.duration, c.to);
        else
            fade.FadeOut(c.duration, c.to);
        stepSeconds(c.duration / 2);
        EXPECT_NEAR(fade.currentAlpha, c.afterHalf, 0.02f);
        // Together with the half above this makes one and a half durations, so a fade that ran on
        // past its target would be caught.
        stepSeconds(c.duration);
        // The last step may pass the target by less than one frame's share.
        EXPECT_NEAR(fade.currentAlpha, c.atEnd, 0.01f);
        // All the cases share one engine, so the overlay is removed before the next case makes its
        // own.
        engine.destroy(fade.object());
    }
}

TEST_F(CameraFadeTest, TheArgumentFreeFormsUseTheDefaultDurationAndTheEnds) {
    CameraFade& fade = make();
    fade.FadeIn();
    EXPECT_EQ(fade.currentDuration, 2.0f);
    EXPECT_EQ(fade.targetAlpha, 0.0f);
    EXPECT_EQ(fade.fadeDirection, -1);
    // With one argument the duration is the caller's and the target is still the default end, 1
    // for a fade out.
    fade.FadeOut(3);
    EXPECT_EQ(fade.currentDuration, 3.0f);
    EXPECT_EQ(fade.targetAlpha, 1.0f);
    EXPECT_EQ(fade.fadeDirection, 1);
    // A call by name carries no arguments, so it must reach the form without any and turn the
    // direction back to -1.
    EXPECT_TRUE(fade.callByName("FadeIn"));
    EXPECT_EQ(fade.fadeDirection, -1);
}

TEST_F(CameraFadeTest, AFadeThatReachedZeroDrawsNothing) {
    CameraFade& fade = make();
    fade.FadeIn(0.5f);
    stepSeconds(0.6f);
    // An exact comparison, unlike the tolerance used for fades in general: the alpha must be held
    // at 0 and not end slightly below it.
    EXPECT_EQ(fade.currentAlpha, 0.0f);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(CameraFadeTest, StandsStillAtTimeScaleZero) {
    CameraFade& fade = make();
    fade.FadeIn(2);
    stepSeconds(0.5f);
    const float alpha = fade.currentAlpha;
    engine.setTimeScale(0);
    stepSeconds(2);
    EXPECT_EQ(fade.currentAlpha, alpha);
    // The jump to the target happens in the first frame whose game time is above zero. The two
    // frames at scale 0 leave the alpha alone, and the single frame at scale 1 brings it to 1.
    fade.FadeOut(0); // a fade of no duration also waits for game time to move
    stepFrames(2);
    EXPECT_EQ(fade.currentAlpha, alpha);
    engine.setTimeScale(1);
    stepFrames(1);
    EXPECT_EQ(fade.currentAlpha, 1.0f);
}

TEST_F(CameraFadeTest, LeavesTheDepthAndTintOfThePassToTheLabelsAfterIt) {
    make();
    create("Later").addComponent<LaterLabel>();
    stepFrames(2);
    ASSERT_EQ(drawn().size(), 2u);
    // Back to front: the overlay at -1000 comes last, over the later label at the default depth 0.
    EXPECT_EQ(drawn()[0].text, "later");
    EXPECT_EQ(drawn()[0].depth, 0);
    // The overlay's tint from make() is not the default colour, so a default tint here shows that
    // it was not carried over to the label.
    EXPECT_EQ(drawn()[0].tint, Color{});
    EXPECT_EQ(drawn()[1].depth, -1000);
}

TEST_F(CameraFadeTest, RefusesBadArgumentsWithAnErrorLine) {
    CameraFade& fade = make(0.5f);
    fade.FadeOut(1, NAN);
    EXPECT_TRUE(log.contains("not a number"));
    // A refused call changes nothing: the direction and target are still those the component had
    // before any fade was asked for.
    EXPECT_EQ(fade.fadeDirection, -1);
    EXPECT_EQ(fade.targetAlpha, 0.0f);
    // Cleared so that the next check can be met only by the line about the negative duration.
    log.clear();
    fade.FadeOut(-2, 1); // fades at once
    EXPECT_TRUE(log.contains("fade duration"));
    stepFrames(1);
    // Unlike the target that is not a number, a negative duration is reported but the fade still
    // happens, all of it in the next frame.
    EXPECT_EQ(fade.currentAlpha, 1.0f);
}

} // namespace
} // namespace gw::test
