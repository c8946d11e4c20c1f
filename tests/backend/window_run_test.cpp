// The window build end to end: gatewatch's window mode run offscreen through the start scene into the
// menu by an --exec script, with a screenshot of each.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "GameApp.h"
#include "common/ProgressKeys.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

struct Png {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

Png load(const std::string& path) {
    Png png;
    int n = 0;
    std::uint8_t* data = stbi_load(path.c_str(), &png.width, &png.height, &n, 3);
    if (data) png.rgb.assign(data, data + static_cast<std::size_t>(png.width) * png.height * 3);
    stbi_image_free(data);
    return png;
}

// Distinct colours on a coarse grid: a blank frame has one or two.
std::size_t colours(const Png& png) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < png.height; y += 4)
        for (int x = 0; x < png.width; x += 4) {
            const std::size_t i = (static_cast<std::size_t>(y) * png.width + x) * 3;
            seen.insert(png.rgb[i] << 16 | png.rgb[i + 1] << 8 | png.rgb[i + 2]);
        }
    return seen.size();
}

TEST(WindowRun, TheStartSceneAndTheMenuAreDrawnAndAnsweredLikeHeadless) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string dir = test::freshTempDir("window_run");
    const std::string start = dir + "/start.png", menu = dir + "/menu.png", script = dir + "/run.txt";
    {
        std::ofstream out(script);
        out << "0.5 screenshot " << start << "\n"
            << "0.6 click ContinueButton\n"
            // The splash waits 2.5 s of real time; the slack covers a slow background load on a busy machine.
            << "6.0 screenshot " << menu << "\n"
            << "6.2 debuglines on\n"
            << "6.3 quit\n";
    }
    LaunchOptions options;
    options.dataDir = dir + "/data";
    options.seed = 5;
    options.execFile = script;
    options.seconds = 20; // a stuck run ends anyway
    GameApp app(options);
    ASSERT_EQ(app.run(), 0);

    const Png a = load(start), b = load(menu);
    ASSERT_EQ(a.width, 1280);
    ASSERT_EQ(a.height, 720);
    ASSERT_EQ(b.width, 1280);
    EXPECT_GT(colours(a), 8u);
    EXPECT_GT(colours(b), 8u);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        if (a.rgb[i] != b.rgb[i]) ++differing;
    EXPECT_GT(differing, a.rgb.size() / 50);

    // The button press reached the game the way the headless console's does.
    EXPECT_EQ(app.engine().system<SettingsSystem>().store().getInt(kPolicyAgreed, 0), 1);
    const auto& scenes = app.engine().buildList();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(app.engine().activeScene().name(), scenes[1].name);
    EXPECT_TRUE(app.engine().app().quitRequested());
}

} // namespace
} // namespace gw::app
