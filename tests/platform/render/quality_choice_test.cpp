// From the stored video values to the renderer's quality, and Auto's search for the level that holds
// 60 frames a second.
#include <gtest/gtest.h>

#include "platform/render/QualityChoice.h"

namespace gw {
namespace {

TEST(QualityChoice, StoredValuesGiveTheLevelAndItsScaleUnlessTheRowNamesOne) {
    struct Case {
        int quality, scale;
        QualityLevel autoLevel;
        QualityLevel level;
        float renderScale;
    } cases[] = {
        {0, 0, QualityLevel::Medium, QualityLevel::Medium, 0.85f}, // Auto runs at what it found
        {1, 0, QualityLevel::High, QualityLevel::Low, 0.5f},
        {2, 0, QualityLevel::Low, QualityLevel::Medium, 0.85f},
        {3, 0, QualityLevel::Low, QualityLevel::High, 1.0f},
        {3, 50, QualityLevel::Low, QualityLevel::High, 0.5f},
        {1, 100, QualityLevel::Low, QualityLevel::Low, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quality << " " << c.scale);
        VideoValues v;
        v.values[static_cast<int>(VideoSetting::Quality)] = c.quality;
        v.values[static_cast<int>(VideoSetting::RenderScale)] = c.scale;
        QualitySettings q;
        applyVideoQuality(v, c.autoLevel, q);
        EXPECT_EQ(q.level, c.level);
        EXPECT_FLOAT_EQ(q.renderScale, c.renderScale);
    }
}

TEST(QualityChoice, TheResolutionRowStepsFromPresetToHalfAndBack) {
    EXPECT_EQ(steppedVideo(VideoSetting::RenderScale, 0, 1), 50);
    EXPECT_EQ(steppedVideo(VideoSetting::RenderScale, 0, -1), 0);
    EXPECT_EQ(steppedVideo(VideoSetting::RenderScale, 50, -1), 0);
    EXPECT_EQ(steppedVideo(VideoSetting::RenderScale, 50, 1), 60);
    EXPECT_EQ(steppedVideo(VideoSetting::RenderScale, 100, 1), 100);
    EXPECT_EQ(steppedVideo(VideoSetting::Quality, 3, 1), 3);
    EXPECT_EQ(steppedVideo(VideoSetting::Quality, 0, -1), 0);
}

// Frames of `ms` until Auto changes level or settles; how many it took.
int feed(AutoQuality& a, float ms) {
    for (int i = 1; i <= 1000; ++i)
        if (a.addFrame(ms) || a.settled()) return i;
    return -1;
}

TEST(QualityChoice, AutoStepsDownWhileFramesMissTheBudgetAndKeepsTheFirstLevelThatHolds) {
    AutoQuality slow(QualityLevel::High);
    const int window = AutoQuality::kSkipFrames + AutoQuality::kSampleFrames;
    EXPECT_EQ(feed(slow, 30), window);
    EXPECT_EQ(slow.level(), QualityLevel::Medium);
    EXPECT_FALSE(slow.settled());
    EXPECT_EQ(feed(slow, 12), window); // Medium holds
    EXPECT_TRUE(slow.settled());
    EXPECT_EQ(slow.level(), QualityLevel::Medium);
    EXPECT_FALSE(slow.addFrame(50)) << "settled: no more steps";

    AutoQuality hopeless(QualityLevel::Medium);
    feed(hopeless, 40);
    feed(hopeless, 40);
    EXPECT_EQ(hopeless.level(), QualityLevel::Low);
    EXPECT_TRUE(hopeless.settled()) << "Low is as far as it goes";

    // The median decides: a few long frames (a texture loading) do not move it.
    AutoQuality steady(QualityLevel::High);
    for (int i = 0; i < window; ++i)
        steady.addFrame(i % 10 == 0 ? 80.0f : 10.0f);
    EXPECT_TRUE(steady.settled());
    EXPECT_EQ(steady.level(), QualityLevel::High);
}

} // namespace
} // namespace gw
