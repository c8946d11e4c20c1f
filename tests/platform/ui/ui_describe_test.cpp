/*
 * Checks the one-line JSON that describes what the UI currently shows. The first test builds a mix
 * of shown and hidden elements, parses the line and compares the text, button and image lists in
 * order. The second moves one box through several window sizes and reads its rectangle back from
 * the same JSON. Some checks compare the raw string as well, because parsed JSON ignores key order
 * and spacing.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "ui_test_scene.h"

namespace gw::test {
namespace {

using UiDescribeTest = UiFixture;

TEST_F(UiDescribeTest, ListsShownTextsButtonsAndPartlyFilledImagesInDrawingOrder) {
    Object& hud = scene->createObject("HudPanel", canvasObject);
    scene->createObject("ScoreComplete", hud).addComponent<Text>().setText("150");
    scene->createObject("Quote", hud).addComponent<Text>().setText("say \"hi\"\n");
    Button& pause = addButton("PauseBtn", hud, "pause");
    pause.object().addComponent<Image>(); // whole, no fill method: not listed
    addButton("Locked", hud, "resume").setInteractable(false);
    addButton("Unbound", hud, "");
    // Listed because it is only partly filled, though no fill method is set. Ring below is the
    // opposite case: a full image that is listed because it has a method.
    scene->createObject("Timer", hud).addComponent<Image>().setFillAmount(0.3f);
    scene->createObject("Ring", hud).addComponent<Image>().setFillMethod(FillMethod::Radial360);

    // From here on come the elements that must stay out of the lists: children of an inactive
    // panel, a disabled text and a text under no canvas.
    Object& pausePanel = scene->createObject("PausePanel", canvasObject);
    scene->createObject("PausedText", pausePanel).addComponent<Text>().setText("Paused");
    addButton("Resume", pausePanel, "resume");
    pausePanel.setActive(false);
    scene->createObject("Off", hud).addComponent<Text>().setEnabled(false);
    create("NoCanvas").addComponent<Text>().setText("never shown");

    const auto line = ui().describe();
    // The text of Quote contains a real line break, so this holds only if it is escaped in the
    // output.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["texts"],
              nlohmann::json::parse(R"([{"object":"ScoreComplete","text":"150","rect":[0,0,1280,720]},
                                        {"object":"Quote","text":"say \"hi\"\n","rect":[0,0,1280,720]}])"));
    EXPECT_EQ(json["buttons"],
              nlohmann::json::parse(
                  R"([{"object":"PauseBtn","handler":"pause","interactable":true,"rect":[0,0,100,40]},
                      {"object":"Locked","handler":"resume","interactable":false,"rect":[0,0,100,40]},
                      {"object":"Unbound","handler":"","interactable":true,"rect":[0,0,100,40]}])"));
    // Parsing gives doubles, and 0.3f widened to double is about 0.3000000119. The comparison
    // passes only if the value is written in its short form, 0.3.
    EXPECT_EQ(json["images"],
              nlohmann::json::parse(R"([{"object":"Timer","fill":0.3},{"object":"Ring","fill":1}])"));

    // Nothing shown at all still gives the four lists.
    canvas.setEnabled(false);
    EXPECT_EQ(ui().describe(), R"({"texts":[],"buttons":[],"images":[],"drawings":[]})");
    canvas.setEnabled(true);
    EXPECT_EQ(line, ui().describe());
    EXPECT_NE(line.find(R"({"object":"PauseBtn","handler":"pause","interactable":true,"rect":[0,0,100,40]})"),
              std::string::npos);
}

TEST_F(UiDescribeTest, RectanglesAreInWindowPixelsOnceTheWindowSetsTheScreen) {
    Object& box = scene->createObject("Box", canvasObject);
    auto& rect = box.addComponent<RectLayout>();
    // With anchors and pivot all at the top-left corner, the anchored position is simply the
    // rectangle's own corner.
    rect.setAnchors({0, 0}, {0, 0});
    rect.setPivot({0, 0});
    rect.setAnchoredPosition({100, 50});
    rect.setSize({200, 80});
    box.addComponent<Text>().setText("x");
    // Describes the UI anew on each call, so it sees the screen size set just before.
    const auto rectOf = [&] { return nlohmann::json::parse(ui().describe())["texts"][0]["rect"]; };
    EXPECT_EQ(rectOf(), nlohmann::json::parse("[100,50,200,80]")) << "headless: canvas pixels";
    // The 1280 x 720 canvas is scaled evenly to fit and then centred. At 1280 x 1000 the scale is
    // 1 and 280 spare rows leave 140 above, so y becomes 50 + 140 = 190. At 2560 x 720, 640 spare
    // columns on the left turn x = 100 into 740.
    const struct {
        Vec2 window;
        const char* rect;
    } cases[] = {
        {{640, 360}, "[50,25,100,40]"},     // half size
        {{1280, 1000}, "[100,190,200,80]"}, // taller: bars above and below
        {{2560, 720}, "[740,50,200,80]"},   // wider: bars left and right
    };
    for (const auto& c : cases) {
        ui().setScreenSize(c.window);
        EXPECT_EQ(rectOf(), nlohmann::json::parse(c.rect)) << c.window.x << " x " << c.window.y;
    }
}

} // namespace
} // namespace gw::test
