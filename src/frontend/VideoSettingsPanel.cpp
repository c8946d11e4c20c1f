/*
 * Treats the settings store as the source of what the rows show: a press writes the store, then
 * redraws from it. Every redraw notes the store's revision, which update compares to notice writes
 * made elsewhere. Steps reach the store at once, but save is called only on closing.
 */
#include "frontend/VideoSettingsPanel.h"

#include "frontend/MenuSound.h"
#include "platform/store/SettingsSystem.h"

VideoSettingsPanel::VideoSettingsPanel() {
    exposeCall("VideoOpen", &VideoSettingsPanel::VideoOpen);
    exposeCall("VideoClose", &VideoSettingsPanel::VideoClose);
}

void VideoSettingsPanel::VideoOpen() {
    // Filled in before the panel appears, so it never opens with old values.
    showValues();
    VideoPanel->setActive(true);
    playClick();
}

void VideoSettingsPanel::VideoClose() {
    VideoPanel->setActive(false);
    gw::settings().save();
    playClick();
}

void VideoSettingsPanel::step(gw::VideoSetting setting, int direction) {
    gw::SettingsStore& store = gw::settings();
    gw::writeVideo(store, setting, gw::steppedVideo(setting, gw::readVideo(store)[setting], direction));
    showValues();
    playClick();
}

void VideoSettingsPanel::update() {
    if (VideoPanel && VideoPanel->activeSelf() && gw::settings().revision() != shownRevision_) showValues();
}

void VideoSettingsPanel::showValues() {
    const gw::SettingsStore& store = gw::settings();
    // Noted so that update does not redraw for a change already shown.
    shownRevision_ = store.revision();
    const gw::VideoValues v = gw::readVideo(store);
    for (const gw::VideoKey& k : gw::kVideoKeys)
        if (gw::Text* text = valueTexts[static_cast<int>(k.setting)].get())
            text->setText(valueText(k.setting, v[k.setting]));
}

std::string VideoSettingsPanel::valueText(gw::VideoSetting setting, int value) {
    switch (setting) {
    case gw::VideoSetting::FullScreen:
    case gw::VideoSetting::VerticalSync:
        // Leaves the switch for the On/Off return at the end.
        break;
    case gw::VideoSetting::Quality: {
        static const char* const names[] = {"Auto", "Low", "Medium", "High"};
        // Clamped to the four names: -1 reads "Auto" and 5 reads "High".
        return names[value < 0 ? 0 : value > 3 ? 3 : value];
    }
    case gw::VideoSetting::RenderScale:
        // Values under the minimum scale stand for the preset; others read as a percentage.
        return value < gw::kMinRenderScale ? "Preset" : std::to_string(value) + "%";
    }
    return value ? "On" : "Off";
}
