/*
 * Checks how GUI text is collected into a draw list, first through a running engine and then on a
 * bare GuiDrawList. In the engine test a component issues one label per pass, and stepping a frame
 * replaces the previous frame's commands. The other two tests call beginPass by hand, issue labels
 * and read back the commands to check depth order, layout rectangles, style, and the reset at the
 * next pass.
 */
#include "platform/ui/Gui.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

// Draws what it is told on every GUI pass.
class Labeller : public Behaviour {
  public:
    void onGUI() override {
        if (depth) Gui::setDepth(*depth);
        Gui::label({0, 0, 10, 10}, text + std::to_string(pass++));
    }
    std::string text;
    std::optional<int> depth;
    // Counts only passes in which this component ran. After b sits out one frame its next label is
    // "b2", while a, which never stopped, has reached "a3".
    int pass = 0;
};

using GuiTest = EngineFixture;

TEST_F(GuiTest, LabelsAreCollectedEachPassAndClearedAtTheNext) {
    auto& a = create("A").addComponent<Labeller>();
    a.text = "a";
    auto& b = create("B").addComponent<Labeller>();
    b.text = "b";
    const GuiDrawList& gui = engine.system<UiSystem>().gui();

    stepFrames(1);
    ASSERT_EQ(gui.commands().size(), 2u);
    EXPECT_EQ(gui.commands()[0].text, "a0");
    stepFrames(1);
    ASSERT_EQ(gui.commands().size(), 2u);
    EXPECT_EQ(gui.commands()[1].text, "b1");

    b.setEnabled(false);
    stepFrames(1);
    ASSERT_EQ(gui.commands().size(), 1u);
    EXPECT_EQ(gui.commands()[0].text, "a2");

    // Lower depth draws on top, so b's label now comes after a's (a keeps the depth the pass began with).
    b.setEnabled(true);
    b.depth = -1000;
    stepFrames(1);
    ASSERT_EQ(gui.commands().size(), 2u);
    EXPECT_EQ(gui.commands()[0].text, "a3");
    EXPECT_EQ(gui.commands()[1].text, "b2");
    EXPECT_EQ(gui.commands()[1].depth, -1000);
}

TEST(GuiDrawList, DepthOrdersBackToFrontAndKeepsCallOrderWithinADepth) {
    GuiDrawList gui;
    gui.beginPass({1280, 720});
    const int depths[] = {0, -1000, 5, 0, -1000, 5};
    // Each label's text is its call index. Depth 5 holds calls 2 and 5, depth 0 holds 0 and 3, and
    // depth -1000 holds 1 and 4, which gives "250314" from back to front.
    for (int i = 0; i < 6; ++i) {
        gui.setDepth(depths[i]);
        gui.label({}, std::to_string(i));
    }
    std::string order;
    for (const GuiCommand& c : gui.commands())
        order += c.text;
    EXPECT_EQ(order, "250314");
}

TEST(GuiDrawList, LayoutStacksLabelsInAreasAndStyleAndStateReachTheCommands) {
    LogCapture log;
    GuiDrawList gui;
    gui.beginPass({800, 600});
    gui.setFontSize(20);
    gui.setColor({1, 0, 0, 0.5f});
    gui.layoutLabel("one");
    gui.beginArea({100, 200, 300, 100});
    GuiStyle big;
    big.fontSize = 40;
    big.background = "fade";
    big.textColor = {0, 1, 0, 1};
    big.alignment = TextAlignment::Center;
    gui.layoutLabel("in area", &big);
    gui.layoutLabel("below");
    gui.endArea();
    gui.layoutLabel("two");
    gui.endArea(); // unbalanced

    const auto c = gui.commands();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].rect, (PixelRect{0, 0, 800, 29}));
    EXPECT_EQ(c[1].rect, (PixelRect{100, 200, 300, 54}));
    // The label above is 54 high and starts at 200, so it ends at 254; a 2 pixel gap puts this one
    // at 256.
    EXPECT_EQ(c[2].rect, (PixelRect{100, 256, 300, 29}));
    // Layout outside the area resumes where it stopped: 29 for the first label plus the gap of 2
    // gives 31.
    EXPECT_EQ(c[3].rect, (PixelRect{0, 31, 800, 29}));
    EXPECT_EQ(c[1].background, "fade");
    EXPECT_EQ(c[1].fontSize, 40);
    EXPECT_EQ(c[1].textColor, (Color{0, 1, 0, 1}));
    EXPECT_EQ(c[1].alignment, TextAlignment::Center);
    EXPECT_EQ(c[2].fontSize, 20);
    EXPECT_EQ(c[2].background, "");
    EXPECT_EQ(c[3].tint, (Color{1, 0, 0, 0.5f}));
    EXPECT_TRUE(log.contains("endArea without a matching beginArea"));

    // A new pass starts clean: state reset, an area left open reported and dropped.
    gui.beginArea({50, 50, 10, 10});
    gui.beginPass({800, 600});
    EXPECT_TRUE(log.contains("1 layout area(s) left open"));
    EXPECT_TRUE(gui.commands().empty());
    gui.layoutLabel("fresh");
    // The height is 22 and no longer 29 because the font size of 20 did not outlive the pass.
    EXPECT_EQ(gui.commands()[0].rect, (PixelRect{0, 0, 800, 22}));
    EXPECT_EQ(gui.commands()[0].tint, Color{});
}

} // namespace
} // namespace gw::test
