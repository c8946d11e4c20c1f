/*
 * Builds two settings overlays from the same parts, a dark full-screen image with a card of rows
 * on it, and the caption line of the HUD. Each overlay's controller component is created first, on
 * an object outside the overlay, so the buttons can be bound to it and closing the panel does not
 * switch it off. A press on "-" or "+" runs a callback that hands the controller the setting and
 * -1 or 1; the value texts are stored in the controller's valueTexts. Both overlays and the
 * caption text are left inactive when their builders return.
 */
#include "scenes/ComfortPanel.h"

#include <functional>
#include <string>
#include <string_view>

#include "frontend/CaptionDisplay.h"
#include "frontend/ComfortSettingsPanel.h"
#include "frontend/VideoSettingsPanel.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "scenes/MenuWidgets.h"

namespace gw::scenes {

namespace {

// At alpha 0.8 a fifth of the menu still shows through behind the card.
const Color kOverlayColor{0, 0, 0, 0.8f};
const Color kCardColor{0.14f, 0.17f, 0.24f, 1};

// Object and handler names of the rows, by ComfortSetting.
constexpr const char* kRowNames[kComfortSettingCount] = {
    "MouseSensitivity", "TouchSensitivity", "PadSensitivity", "InvertY",      "FieldOfView",
    "CameraBob",        "MusicVolume",      "EffectsVolume",  "VoicesVolume", "TextSize",
    "HighContrast",     "VoiceCaptions",    "SoundCaptions",  "MarkerPalette"};

// ... and by VideoSetting.
constexpr const char* kVideoRowNames[kVideoSettingCount] = {"FullScreen", "VerticalSync", "Quality",
                                                            "RenderScale"};

// One row of a settings card at `at` (its left end, the row's vertical centre): label, "-", value,
// "+". The buttons are named and bound after the row and direction ("FieldOfViewUp",
// "FieldOfViewDown"); the value text is returned for the panel to fill.
Text& settingRow(Scene& scene, Object& card, const std::string& row, std::string_view label, Vec2 at,
                 Behaviour& owner, const std::function<void(int direction)>& step) {
    // The parts sit side by side from x: label 0 to 240, "-" 253 to 317, value 320 to 500, "+" 503
    // to 567. A row is therefore 567 wide, and the callers' column spacing depends on that.
    const float x = at.x, y = at.y;
    Text& name = makeText(scene, card, row + "Label", {{x + 120, y}, {240, 60}}, std::string(label), 22);
    name.setAlignment(TextAlignment::Left);
    Text& value = makeText(scene, card, row + "Value", {{x + 410, y}, {180, 60}}, "", 22);
    for (int direction : {-1, 1}) {
        const std::string button = row + (direction < 0 ? "Down" : "Up");
        Button& b = makeButton(scene, card, button, {{x + (direction < 0 ? 285.0f : 535.0f), y}, {64, 60}},
                               direction < 0 ? "-" : "+");
        // The lambda captures step by value because it runs long after this call has returned,
        // when the caller's std::function is gone.
        b.bindOnClick(owner, button, [step, direction] { step(direction); });
    }
    return value;
}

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

    // Two columns of seven rows, clear of the banner ad at the top.
    for (const ComfortKey& k : kComfortKeys) {
        // The setting's number picks the row name, the position and the slot in valueTexts, so
        // kComfortKeys may come in any order, but kRowNames must follow the enum.
        const int i = static_cast<int>(k.setting);
        // TextSize, number 9, lands in the right column at y = 160 + 70 * 2 = 300. The seventh row
        // is centred at 580 and ends at 610, just above the Back button's top at 622.
        const Vec2 at{i < 7 ? 20.0f : 610.0f, 160.0f + 70.0f * static_cast<float>(i % 7)};
        comfort.valueTexts[static_cast<std::size_t>(i)] =
            settingRow(scene, card, kRowNames[i], k.label, at, comfort,
                       [&comfort, setting = k.setting](int direction) { comfort.step(setting, direction); });
    }
    makeButton(scene, card, "ComfortBackButton", {{600, 648}, {200, 52}}, "Back", &comfort, "ComfortClose");
    // The card and its rows hang under the overlay, so this one call hides them all.
    panel.setActive(false);
}

void buildVideoPanel(Scene& scene, Object& canvas, Object& titlePanel) {
    VideoSettingsPanel& video = scene.createObject("VideoSettings").addComponent<VideoSettingsPanel>();
    makeButton(scene, titlePanel, "VideoButton", {{965, 165}, {120, 70}}, "Video", &video, "VideoOpen");

    Object& panel = makeImage(scene, canvas, "VideoPanel", fillParent(), kOverlayColor).object();
    video.VideoPanel = panel;
    Object& card = makeImage(scene, panel, "VideoCard", {{640, 390}, {640, 460}}, kCardColor).object();
    makeText(scene, card, "VideoTitle", {{320, 50}, {600, 50}}, "Video", 34);
    // One column, a row per setting from the top: room for four above the Back button.
    for (const VideoKey& k : kVideoKeys) {
        const int i = static_cast<int>(k.setting);
        // The fourth row is centred at 340 and ends at 370, with the Back button starting at 384.
        // A fifth would be centred at 410, right on that button, so another setting needs a taller
        // card.
        const Vec2 at{20, 130.0f + 70.0f * static_cast<float>(i)};
        video.valueTexts[static_cast<std::size_t>(i)] =
            settingRow(scene, card, kVideoRowNames[i], k.label, at, video,
                       [&video, setting = k.setting](int direction) { video.step(setting, direction); });
    }
    makeButton(scene, card, "VideoBackButton", {{320, 410}, {200, 52}}, "Back", &video, "VideoClose");
    panel.setActive(false);
}

void buildCaptionLine(Scene& scene, Object& canvas) {
    Object& captions = scene.createObject("Captions", canvas);
    RectLayout& rect = captions.addComponent<RectLayout>();
    // Both anchors are the same point, so the box keeps its fixed size on any canvas, and the
    // negative y lifts it from the bottom edge.
    rect.setAnchors({0.5f, 1}, {0.5f, 1});
    rect.setAnchoredPosition({0, -170});
    rect.setSize({900, 110});
    CaptionDisplay& display = captions.addComponent<CaptionDisplay>();
    Text& text = makeText(scene, captions, "CaptionText", fillParent(), "", 24);
    // Bottom alignment keeps the last line in place, and a longer caption grows upwards.
    text.setAlignment(TextAlignment::Bottom);
    display.captionText = text;
    // Only the text's object is switched off. The display sits on the parent, stays active and
    // reaches the text through captionText.
    text.object().setActive(false);
}

} // namespace gw::scenes
