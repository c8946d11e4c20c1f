#include "scenes/ComfortPanel.h"

#include <string>

#include "frontend/CaptionDisplay.h"
#include "frontend/ComfortSettingsPanel.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "scenes/MenuWidgets.h"

namespace gw::scenes {

namespace {

const Color kOverlayColor{0, 0, 0, 0.8f};
const Color kCardColor{0.14f, 0.17f, 0.24f, 1};

// Object and handler names of the rows, by ComfortSetting.
constexpr const char* kRowNames[kComfortSettingCount] = {
    "MouseSensitivity", "TouchSensitivity", "PadSensitivity", "InvertY",      "FieldOfView",
    "CameraBob",        "MusicVolume",      "EffectsVolume",  "VoicesVolume", "TextSize",
    "HighContrast",     "VoiceCaptions",    "SoundCaptions",  "MarkerPalette"};

} // namespace

void buildComfortPanel(Scene& scene, Object& canvas, Object& titlePanel) {
    ComfortSettingsPanel& comfort =
        scene.createObject("ComfortSettings").addComponent<ComfortSettingsPanel>();
    makeButton(scene, titlePanel, "ComfortButton", {{965, 60}, {120, 90}}, "Comfort", &comfort,
               "ComfortOpen");

    Object& panel = makeImage(scene, canvas, "ComfortPanel", fillParent(), kOverlayColor).object();
    comfort.ComfortPanel = panel;
    Object& card = makeImage(scene, panel, "ComfortCard", {{640, 360}, {1200, 680}}, kCardColor).object();
    makeText(scene, card, "ComfortTitle", {{600, 95}, {600, 50}}, "Comfort and accessibility", 34);

    // Two columns of seven rows: label, "-", value, "+".
    for (const ComfortKey& k : kComfortKeys) {
        const int i = static_cast<int>(k.setting);
        const float x = i < 7 ? 20.0f : 610.0f;
        const float y = 160.0f + 70.0f * static_cast<float>(i % 7); // clear of the banner ad at the top
        const std::string row = kRowNames[i];
        Text& label =
            makeText(scene, card, row + "Label", {{x + 120, y}, {240, 60}}, std::string(k.label), 22);
        label.setAlignment(TextAlignment::Left);
        comfort.valueTexts[static_cast<std::size_t>(i)] =
            makeText(scene, card, row + "Value", {{x + 410, y}, {180, 60}}, "", 22);
        for (int direction : {-1, 1}) {
            const std::string name = row + (direction < 0 ? "Down" : "Up");
            Button& b = makeButton(scene, card, name, {{x + (direction < 0 ? 285.0f : 535.0f), y}, {64, 60}},
                                   direction < 0 ? "-" : "+");
            b.bindOnClick(comfort, name,
                          [&comfort, setting = k.setting, direction] { comfort.step(setting, direction); });
        }
    }
    makeButton(scene, card, "ComfortBackButton", {{600, 648}, {200, 52}}, "Back", &comfort, "ComfortClose");
    panel.setActive(false);
}

void buildCaptionLine(Scene& scene, Object& canvas) {
    Object& captions = scene.createObject("Captions", canvas);
    RectLayout& rect = captions.addComponent<RectLayout>();
    rect.setAnchors({0.5f, 1}, {0.5f, 1});
    rect.setAnchoredPosition({0, -170});
    rect.setSize({900, 110});
    CaptionDisplay& display = captions.addComponent<CaptionDisplay>();
    Text& text = makeText(scene, captions, "CaptionText", fillParent(), "", 24);
    text.setAlignment(TextAlignment::Bottom);
    display.captionText = text;
    text.object().setActive(false);
}

} // namespace gw::scenes
