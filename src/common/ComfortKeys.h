#pragma once
// Our comfort and accessibility settings: every key they keep in the settings store, with its default,
// range and step, in one table. The keys are apart from the game's own (ProgressKeys.h) and never touch
// them. All values are integers; a stored value outside its range reads as the nearest limit.
#include <array>
#include <cstdint>
#include <string_view>

enum class ComfortSetting {
    MouseSensitivity, ///< percent of the look component's degrees per unit
    TouchSensitivity,
    PadSensitivity,
    InvertY,       ///< 0 / 1
    FieldOfView,   ///< degrees, vertical, first and third person
    CameraBob,     ///< 0 / 1
    MusicVolume,   ///< percent of the mixer's music group
    EffectsVolume, ///< ... effects group
    VoicesVolume,  ///< ... voices group
    TextSize,      ///< 0 small, 1 normal, 2 large: HUD and panels
    HighContrast,  ///< 0 / 1: white text on a dark backing
    VoiceCaptions, ///< 0 / 1: captions for voice lines
    SoundCaptions, ///< 0 / 1: captions for shots, footsteps close behind, alarms
    MarkerPalette, ///< 0 default, 1 red-green safe, 2 blue-yellow safe
};
inline constexpr int kComfortSettingCount = 14;

struct ComfortKey {
    ComfortSetting setting;
    std::string_view key;   ///< as stored
    std::string_view label; ///< as shown on the comfort panel
    std::int32_t defaultValue, min, max, step;
};

inline constexpr std::array<ComfortKey, kComfortSettingCount> kComfortKeys = {{
    {ComfortSetting::MouseSensitivity, "comfort_mouse_sensitivity", "Mouse sensitivity", 100, 10, 300, 10},
    {ComfortSetting::TouchSensitivity, "comfort_touch_sensitivity", "Touch sensitivity", 100, 10, 300, 10},
    {ComfortSetting::PadSensitivity, "comfort_pad_sensitivity", "Pad sensitivity", 100, 10, 300, 10},
    {ComfortSetting::InvertY, "comfort_invert_y", "Invert Y", 0, 0, 1, 1},
    {ComfortSetting::FieldOfView, "comfort_field_of_view", "Field of view", 65, 60, 110, 5},
    {ComfortSetting::CameraBob, "comfort_camera_bob", "Camera bob", 1, 0, 1, 1},
    {ComfortSetting::MusicVolume, "comfort_music_volume", "Music volume", 100, 0, 100, 10},
    {ComfortSetting::EffectsVolume, "comfort_effects_volume", "Effects volume", 100, 0, 100, 10},
    {ComfortSetting::VoicesVolume, "comfort_voices_volume", "Voices volume", 100, 0, 100, 10},
    {ComfortSetting::TextSize, "comfort_text_size", "Text size", 1, 0, 2, 1},
    {ComfortSetting::HighContrast, "comfort_high_contrast", "High-contrast HUD", 0, 0, 1, 1},
    {ComfortSetting::VoiceCaptions, "comfort_voice_captions", "Voice captions", 1, 0, 1, 1},
    {ComfortSetting::SoundCaptions, "comfort_sound_captions", "Sound captions", 0, 0, 1, 1},
    {ComfortSetting::MarkerPalette, "comfort_marker_palette", "Marker colours", 0, 0, 2, 1},
}};

constexpr const ComfortKey& comfortKey(ComfortSetting setting) {
    return kComfortKeys[static_cast<int>(setting)];
}
