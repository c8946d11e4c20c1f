/*
 * Shows the comfort settings as text rows and turns button presses into store writes. Opening
 * fills the rows before the panel becomes visible. Each step reads the current value, writes the
 * new one and redraws from ComfortSystem, so the rows show what was actually stored. Closing asks
 * the store to save.
 */
#include "frontend/ComfortSettingsPanel.h"

#include "common/ComfortSettings.h"
#include "frontend/MenuSound.h"
#include "platform/core/Engine.h"
#include "platform/store/SettingsSystem.h"

ComfortSettingsPanel::ComfortSettingsPanel() {
    exposeCall("ComfortOpen", &ComfortSettingsPanel::ComfortOpen);
    exposeCall("ComfortClose", &ComfortSettingsPanel::ComfortClose);
}

// Requesting the system here gets it running with the menu, before the panel is first opened.
void ComfortSettingsPanel::awake() { engine().system<ComfortSystem>(); }

void ComfortSettingsPanel::ComfortOpen() {
    showValues();
    ComfortPanel->setActive(true);
    playClick();
}

void ComfortSettingsPanel::ComfortClose() {
    ComfortPanel->setActive(false);
    gw::settings().save();
    playClick();
}

void ComfortSettingsPanel::step(ComfortSetting setting, int direction) {
    const ComfortKey& k = comfortKey(setting);
    const int now = engine().system<ComfortSystem>().values()[setting];
    const bool toggle = k.min == 0 && k.max == 1;
    // A 0/1 setting flips whatever the direction. Others may step past a limit, because
    // writeComfort() clamps: 300 + 10 is stored as 300.
    writeComfort(gw::settings(), setting, toggle ? 1 - now : now + direction * k.step);
    showValues();
    playClick();
}

void ComfortSettingsPanel::showValues() {
    // values() notices the store's new revision, so a redraw right after a write shows the new
    // value without waiting for the next frame.
    const ComfortValues& v = engine().system<ComfortSystem>().values();
    for (const ComfortKey& k : kComfortKeys)
        if (gw::Text* text = valueTexts[static_cast<int>(k.setting)].get())
            text->setText(valueText(k.setting, v[k.setting]));
}

std::string ComfortSettingsPanel::valueText(ComfortSetting setting, int value) {
    switch (setting) {
    case ComfortSetting::MouseSensitivity:
    case ComfortSetting::TouchSensitivity:
    case ComfortSetting::PadSensitivity:
    case ComfortSetting::MusicVolume:
    case ComfortSetting::EffectsVolume:
    case ComfortSetting::VoicesVolume:
        return std::to_string(value) + "%";
    case ComfortSetting::FieldOfView:
        return std::to_string(value) + " deg";
    case ComfortSetting::TextSize: {
        static constexpr const char* kSizes[] = {"Small", "Normal", "Large"};
        // The value is used as an index, so callers must pass 0..2, as values from ComfortSystem
        // are; the palette names below need the same.
        return kSizes[value];
    }
    case ComfortSetting::MarkerPalette: {
        static constexpr const char* kPalettes[] = {"Default", "Red-green safe", "Blue-yellow safe"};
        return kPalettes[value];
    }
    case ComfortSetting::InvertY:
    case ComfortSetting::CameraBob:
    case ComfortSetting::HighContrast:
    case ComfortSetting::VoiceCaptions:
    case ComfortSetting::SoundCaptions:
        break;
    }
    return value ? "On" : "Off";
}
