/*
 * Checks how elements get their rectangles on a canvas, how an image guards its fill amount, and
 * in what order items are handed over for drawing. The layout tests set anchors, pivot, position,
 * size or scale and compare the resulting canvas rectangle with one worked out by hand. The draw
 * test collects items from two canvases and checks both their order and what is left out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui_test_scene.h"

namespace gw::test {
namespace {

using UiLayoutTest = UiFixture;

// Compares field by field with a small tolerance, since scaled and anchored rectangles are
// computed in floats.
void expectRect(PixelRect actual, PixelRect expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}

TEST_F(UiLayoutTest, AnchorsPivotAndPositionPlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        PixelRect expected; // inside a 400 x 200 parent at (100, 50)
    };
    // The anchors span a part of the parent and size is added to that span. For the stretched row,
    // 400 x 200 plus (-20, -20) gives 380 x 180, and centring that on (300, 150) puts the corner
    // at (110, 60). Where both anchors coincide the span is zero, so size is the whole size.
    // Positive y points down.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {280, 140, 40, 20}},
        {"centred and moved",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -5},
         {40, 20},
         {290, 135, 40, 20}},
        {"top-left corner", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 20}, {105, 55, 40, 20}},
        {"bottom-right, pivot there", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {40, 20}, {460, 230, 40, 20}},
        {"stretched with 10 px margins",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {110, 60, 380, 180}},
        {"top bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 30}, {100, 50, 400, 30}},
        {"right half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}, {300, 50, 200, 200}},
    };
    Object& parent = scene->createObject("Panel", canvasObject);
    place(parent, {100, 50, 400, 200});
    Object& child = scene->createObject("Child", parent);
    RectLayout& layout = child.addComponent<RectLayout>();
    for (const Case& c : cases) {
        // A mismatch is reported from inside expectRect, so the trace is what names the failing
        // row.
        SCOPED_TRACE(c.what);
        // One child serves all rows, so each row sets all of its layout values and nothing carries
        // over.
        layout.setAnchors(c.anchorMin, c.anchorMax);
        layout.setPivot(c.pivot);
        layout.setAnchoredPosition(c.position);
        layout.setSize(c.size);
        expectRect(layout.canvasRect(), c.expected);
    }
}

TEST_F(UiLayoutTest, ScaleShrinksAboutThePivotAndCarriesToChildren) {
    Object& panel = scene->createObject("Panel", canvasObject);
    RectLayout& layout = panel.addComponent<RectLayout>(); // 100 x 100 at the canvas centre
    Object& inner = scene->createObject("Inner", panel);
    place(inner, {10, 10, 20, 20});

    panel.transform().setLocalScale({0.5f, 2, 1});
    // The pivot stays at the canvas centre (640, 360). Scaling 100 x 100 by (0.5, 2) gives 50 x
    // 200, with its corner at (640 - 25, 360 - 100).
    expectRect(layout.canvasRect(), {615, 260, 50, 200});
    // Unscaled, the corner is 40 left of and 40 above the panel's pivot. Scaled, that becomes 20
    // and 80, hence (620, 280), and the size 20 x 20 becomes 10 x 40.
    expectRect(frameOf(inner).rect(), {620, 280, 10, 40});

    // A canvas of its own resolution lays out in its pixels; no RectLayout fills the parent.
    canvas.setReferenceResolution({800, 600});
    panel.transform().setLocalScale({1, 1, 1});
    expectRect(layout.canvasRect(), {350, 250, 100, 100});
    Object& filler = scene->createObject("Filler", panel);
    expectRect(filler.addComponent<Image>().canvasRect(), {350, 250, 100, 100});

    // A zero width is refused with a log message, and the earlier resolution stays in force.
    canvas.setReferenceResolution({0, 600});
    EXPECT_TRUE(log.contains("reference resolution")) << log.dump();
    EXPECT_EQ(canvas.referenceResolution().x, 800);
}

TEST_F(UiLayoutTest, FillAmountIsClampedAndANonNumberIsRefused) {
    Image& image = create("Fill").addComponent<Image>();
    struct Case {
        float in, out;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {0, 0}, {1, 1}, {inf, 1}, {-inf, 0}};
    for (const Case& c : cases) {
        image.setFillAmount(c.in);
        EXPECT_EQ(image.fillAmount(), c.out) << c.in;
    }
    image.setFillAmount(0.4f);
    // Not-a-number compares false with both limits, so clamping alone would let it through. It is
    // refused and the last good value stays.
    image.setFillAmount(std::nanf(""));
    EXPECT_FLOAT_EQ(image.fillAmount(), 0.4f);
    // The single error belongs to the refused value; clamping, even from infinity, logs none.
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
}

TEST_F(UiLayoutTest, DrawItemsComeBackToFrontInCanvasAndHierarchyOrder) {
    Object& panel = scene->createObject("Panel", canvasObject);
    panel.addComponent<Image>();
    Object& title = scene->createObject("Title", panel);
    title.addComponent<Text>().setText("Paused");
    Object& hiddenText = scene->createObject("Hidden", panel);
    hiddenText.addComponent<Text>().setEnabled(false);
    Object& front = create("Front");
    front.addComponent<Canvas>().setSortOrder(1);
    scene->createObject("Fade", front).addComponent<Image>();
    create("Loose").addComponent<Text>(); // under no canvas: not drawn

    std::vector<UiDrawItem> items;
    ui().collectDrawItems(items);
    // Panel comes before its child Title, and Fade is last because its canvas has the higher sort
    // order. The disabled text and the one without a canvas are left out.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].image->name(), "Panel");
    EXPECT_EQ(items[1].text->text(), "Paused");
    EXPECT_EQ(items[2].image->name(), "Fade");
    EXPECT_EQ(items[2].canvas, front.getComponent<Canvas>());
}

} // namespace
} // namespace gw::test
