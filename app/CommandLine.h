#pragma once
// The gatewatch command line. Parsing checks everything before anything is written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gw::app {

struct LaunchOptions {
    bool headless = false;
    int startScene = 0;                  ///< the scene loaded right after scene 0 (a developer's shortcut)
    std::string dataDir;                 ///< empty: the XDG data folder
    std::optional<std::uint64_t> seed;   ///< empty: from the clock
    float dt = 1.0f / 60.0f;             ///< headless frame time [Limit: 0.001..0.1]
    std::optional<double> seconds;       ///< stop after this much real (simulated) time
    std::optional<std::uint64_t> frames; ///< stop after this many frames
    std::string execFile;
    bool autoplay = false;
    std::vector<int> autoplayLevels; ///< 1..10, in order
    bool autoplayLoop = false;       ///< the bot plays its levels again and again until the limit
    std::string screenshotFile;
    std::optional<double> screenshotAt;
    std::string traceFile;
    std::string recordFile;
    std::string replayFile;
    std::optional<int> windowWidth, windowHeight; ///< --window WxH [Limit: 320x240..16384x16384]
    bool fullscreen = false;
};

struct ParsedCommandLine {
    LaunchOptions options;
    bool help = false;
    bool version = false;
    std::string error; ///< non-empty: print it, exit 2
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
// "1-10", "3", "1,4,7-9": levels 1..10. False with `error` on anything else.
bool parseLevelList(const std::string& text, std::vector<int>& out, std::string& error);
// "1280x720": width and height within 320x240..16384x16384. False with `error` on anything else.
bool parseWindowSize(const std::string& text, int& width, int& height, std::string& error);
const char* usageText();

} // namespace gw::app
