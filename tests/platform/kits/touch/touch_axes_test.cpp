/*
 * Checks that an axis set on the engine's input is read back by name through the static
 * TouchAxes::value, and that a fed wheel delta returns to zero after one stepped frame while the
 * set axis keeps its value.
 */
#include "platform/kits/touch/TouchAxes.h"

#include <gtest/gtest.h>

#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using TouchAxesTest = EngineFixture;

TEST_F(TouchAxesTest, ReadsTheEngineAxesAndAWheelDeltaLastsOneFrame) {
    EXPECT_EQ(TouchAxes::value(TouchAxes::kScrollWheel), 0);
    engine.input().setAxis("Horizontal", -0.5f);
    TouchAxes::feedDelta(engine.input(), TouchAxes::kScrollWheel, 0.25f);
    EXPECT_EQ(TouchAxes::value("Horizontal"), -0.5f);
    EXPECT_EQ(TouchAxes::value("Mouse Scroll Wheel"), 0.25f);

    stepFrames(1);
    EXPECT_EQ(TouchAxes::value(TouchAxes::kScrollWheel), 0);
    EXPECT_EQ(TouchAxes::value("Horizontal"), -0.5f);
}

} // namespace
} // namespace gw::test
