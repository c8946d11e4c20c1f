#pragma once
// The video settings: every key they keep in the settings store, with its default, range and step, in
// one table. The main menu's video panel shows one row per entry; the window build applies them while
// it runs (a store write, from the panel, F11 or the console's `set`, takes effect from the next frame).
// Headless runs keep them and nothing reads them.
//
// A new setting is one enum value and one line in kVideoKeys (and its value text on the panel).
#include <array>
#include <cstdint>
#include <string_view>

namespace gw {

class SettingsStore;

enum class VideoSetting {
    FullScreen,   ///< 0 / 1: the window covers the screen
    VerticalSync, ///< 0 / 1: swaps wait for the display
    Quality,      ///< 0 Auto, 1 Low, 2 Medium, 3 High (QualityLevel + 1)
    RenderScale,  ///< 0: the quality's own; else percent of the window the 3D view is drawn at, 50..100
};
inline constexpr int kVideoSettingCount = 4;

struct VideoKey {
    VideoSetting setting;
    std::string_view key;   ///< as stored
    std::string_view label; ///< as shown on the video panel
    std::int32_t defaultValue, min, max, step;
};

inline constexpr std::array<VideoKey, kVideoSettingCount> kVideoKeys = {{
    {VideoSetting::FullScreen, "video_fullscreen", "Full screen", 0, 0, 1, 1},
    {VideoSetting::VerticalSync, "video_vsync", "Vertical sync", 1, 0, 1, 1},
    {VideoSetting::Quality, "video_quality", "Quality", 0, 0, 3, 1},
    {VideoSetting::RenderScale, "video_3d_scale", "3D resolution", 0, 0, 100, 10},
}};

// The 3D scale a stored RenderScale value asks for: below 50 (0 is the row's "Preset") the quality's own.
inline constexpr std::int32_t kMinRenderScale = 50;
// What Auto last settled on (QualityLevel), so the next run starts there; not a row on the panel.
inline constexpr std::string_view kAutoQualityKey = "video_auto_level";

constexpr const VideoKey& videoKey(VideoSetting setting) { return kVideoKeys[static_cast<int>(setting)]; }

// Where the window was when the game last closed (window points), written by the window build; not
// rows on the panel. The size is the windowed size, also while full screen.
inline constexpr std::string_view kWindowWidthKey = "window_width";
inline constexpr std::string_view kWindowHeightKey = "window_height";
inline constexpr std::string_view kWindowXKey = "window_x";
inline constexpr std::string_view kWindowYKey = "window_y";

struct VideoValues {
    std::array<std::int32_t, kVideoSettingCount> values{};

    std::int32_t operator[](VideoSetting s) const { return values[static_cast<int>(s)]; }
    bool on(VideoSetting s) const { return (*this)[s] != 0; }
};

// Every setting from the store; out-of-range values read as the nearest limit, with an error line.
VideoValues readVideo(const SettingsStore& store);
// Stores one setting, clamped to its range.
void writeVideo(SettingsStore& store, VideoSetting setting, std::int32_t value);
// The value one press of a row's "-" (direction -1) or "+" (+1) leads to: on/off rows flip either way;
// the 3D resolution steps from "Preset" (0) to 50% and back.
std::int32_t steppedVideo(VideoSetting setting, std::int32_t now, int direction);

} // namespace gw
