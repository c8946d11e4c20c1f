/*
 * Checks how long debug lines stay in the list and what a full list does with more; the tests move
 * time on only through stepFrames.
 */
#include <gtest/gtest.h>

#include "platform/render/DebugLines.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

using DebugLinesTest = test::EngineFixture;

TEST_F(DebugLinesTest, ALineLastsItsFrameOrItsSecondsOfRealTime) {
    DebugLines& lines = debugLines();
    engine.setTimeScale(0); // real time: a paused game still clears its lines
    lines.add({0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1});
    lines.add({0, 0, 0}, {0, 1, 0}, {0, 1, 0, 1}, 0.5f);
    lines.add({0, 0, 0}, {0, 0, 1}, {0, 0, 1, 1}, NAN);
    EXPECT_EQ(lines.lines().size(), 3u);
    stepFrames(1, 0.1f);
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_EQ(lines.lines()[0].to, (Vec3{0, 1, 0}));
    // Four frames make 0.4 s, short of the 0.5 s asked for; two more make 0.6 s, so the last check
    // does not hang on rounding at exactly 0.5.
    stepFrames(3, 0.1f);
    EXPECT_EQ(lines.lines().size(), 1u);
    stepFrames(2, 0.1f);
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(DebugLinesTest, AFullListDropsFurtherLinesWithOneWarning) {
    DebugLines& lines = debugLines();
    for (std::size_t i = 0; i < DebugLines::kMaxLines + 10; ++i)
        lines.add({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, 100);
    EXPECT_EQ(lines.lines().size(), DebugLines::kMaxLines);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

} // namespace
} // namespace gw
