#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/ui/Image.h"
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
    scene->createObject("Timer", hud).addComponent<Image>().setFillAmount(0.3f);
    scene->createObject("Ring", hud).addComponent<Image>().setFillMethod(FillMethod::Radial360);

    Object& pausePanel = scene->createObject("PausePanel", canvasObject);
    scene->createObject("PausedText", pausePanel).addComponent<Text>().setText("Paused");
    addButton("Resume", pausePanel, "resume");
    pausePanel.setActive(false);
    scene->createObject("Off", hud).addComponent<Text>().setEnabled(false);
    create("NoCanvas").addComponent<Text>().setText("never shown");

    const auto line = ui().describe();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto json = nlohmann::json::parse(line);
    EXPECT_EQ(json["texts"], nlohmann::json::parse(R"([{"object":"ScoreComplete","text":"150"},
                                                       {"object":"Quote","text":"say \"hi\"\n"}])"));
    EXPECT_EQ(json["buttons"],
              nlohmann::json::parse(R"([{"object":"PauseBtn","handler":"pause","interactable":true},
                                        {"object":"Locked","handler":"resume","interactable":false},
                                        {"object":"Unbound","handler":"","interactable":true}])"));
    EXPECT_EQ(json["images"],
              nlohmann::json::parse(R"([{"object":"Timer","fill":0.3},{"object":"Ring","fill":1}])"));

    // Nothing shown at all still gives the three lists.
    canvas.setEnabled(false);
    EXPECT_EQ(ui().describe(), R"({"texts":[],"buttons":[],"images":[]})");
    canvas.setEnabled(true);
    EXPECT_EQ(line, ui().describe());
    EXPECT_NE(line.find(R"({"object":"PauseBtn","handler":"pause","interactable":true})"), std::string::npos);
}

} // namespace
} // namespace gw::test
