/*
 * Drives the touch controls view through its shared state object. Each change to the state is
 * followed by an explicit redraw, and the result is read back from two places: the shapes drawn
 * and the text that the UI system gives for its widgets.
 */
#include "platform/kits/touch/TouchControls.h"

#include <gtest/gtest.h>

#include "platform/ui/Canvas.h"
#include "platform/ui/Shapes.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using TouchControlsTest = EngineFixture;

TEST_F(TouchControlsTest, TheControlsAreWidgetsShownOnlyOnceAFingerHasTouched) {
    Object& canvas = create("Canvas");
    canvas.addComponent<Canvas>();
    Object& o = scene->createObject("TouchControls", canvas);
    auto& view = o.addComponent<TouchControlsView>();
    // The test never adds Shapes itself, so adding the view has to bring one along; the pointer is
    // dereferenced straight away.
    const Shapes& drawing = *o.getComponent<Shapes>();
    UiSystem& ui = engine.system<UiSystem>();
    TouchControlsState& state = engine.system<TouchControlsState>();

    view.redraw();
    EXPECT_TRUE(drawing.shapes().empty());
    EXPECT_EQ(ui.describe().find("FIRE"), std::string::npos);

    state.setShown(true);
    state.setKnob({30, -40});
    view.redraw();
    // Four circles with their rims, and the knob.
    ASSERT_EQ(drawing.shapes().size(), 9u);
    // The knob has to be the last shape added. Its first point is the stick's centre moved by the
    // knob offset, so {30, -40} gives centre.x + 30 and centre.y - 40.
    const Shapes::Shape& knob = drawing.shapes().back();
    const Vec2 at = drawing.pointsOf(knob)[0];
    EXPECT_FLOAT_EQ(at.x, state.layout().moveStick.centre.x + 30);
    EXPECT_FLOAT_EQ(at.y, state.layout().moveStick.centre.y - 40);
    const std::string shown = ui.describe();
    for (const char* label : {"FIRE", "AIM", "USE"})
        EXPECT_NE(shown.find(label), std::string::npos) << label;

    state.setShown(false); // a pad was plugged in
    view.redraw();
    EXPECT_TRUE(drawing.shapes().empty());
    EXPECT_EQ(ui.describe().find("FIRE"), std::string::npos);
}

} // namespace
} // namespace gw::test
