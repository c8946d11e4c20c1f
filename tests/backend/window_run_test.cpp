// The window build end to end: gatewatch's window mode run offscreen through the start scene into the
// menu by an --exec script, with a screenshot of each.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

#include "GameApp.h"
#include "common/ProgressKeys.h"
#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/render/RenderSystem.h"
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
            << "8.0 screenshot " << menu << "\n"
            << "8.2 debuglines on\n"
            << "8.3 quit\n";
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

// Level 1 in the window: the city's surfaces carry their textures and the sun casts shadows, where
// flat-coloured boxes showed a few hundred colours. Walked by frames until each screen is up, so a busy
// machine only makes it slower; a small window on two rasterizer threads leaves the machine to the
// tests that keep to real time.
TEST(WindowRun, TheCityIsDrawnWithTexturesAndShadows) {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!std::getenv("LP_NUM_THREADS")) setenv("LP_NUM_THREADS", "2", 1);
    LaunchOptions options;
    options.dataDir = test::freshTempDir("window_city") + "/data";
    options.seed = 5;
    GameApp app(options);
    Engine& engine = app.engine();
    engine.loadSceneNow(0);
    gl::GameWindow window(engine);
    gl::WindowSettings settings;
    settings.hidden = true;
    settings.frameCap = 0;
    settings.width = 480;
    settings.height = 270;
    ASSERT_TRUE(window.open(settings));
    window.attachConsole(app.console());
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i)
            window.frame(1.0f / 60.0f);
        return done();
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            window.frame(1.0f / 60.0f);
    };
    Console& console = app.console();
    frames(30);
    console.execute("click ContinueButton");
    ASSERT_TRUE(until([&] { return engine.activeScene().name() == "MainMenu"; }));
    frames(60);
    for (const char* step : {"button play", "button goToLevelMenu", "click 1", "button Next"}) {
        console.execute(step);
        frames(30);
    }
    ASSERT_TRUE(until([&] { return engine.activeScene().name() == "Gameplay"; }));
    frames(180);
    console.execute("button skipObjective");
    // Past the opening fade; an interstitial is closed as a player would.
    for (int i = 0; i < 240; ++i) {
        ads::AdsSdk& sdk = engine.system<ads::AdsSystem>().sdk();
        if (sdk.shownAd()) sdk.closeShownAd();
        window.frame(1.0f / 60.0f);
    }
    engine.system<RenderSystem>().quality().level = QualityLevel::Medium;
    frames(2);
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(window.readPixels(rgba, w, h));
    std::set<std::uint32_t> seen;
    std::size_t samples = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2, ++samples) {
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            seen.insert(rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
        }
    // Flat colours gave 171 of 57,600 samples of a full-size frame (0.3%); textured and shadowed, near
    // 10%.
    EXPECT_GT(seen.size(), samples / 30) << seen.size() << " colours in " << samples << " samples";
    // The city's static pieces cast into the depth kept for the cascade (a whole 1024-texel square
    // and more, drawn once), the people and cars each frame in their own draws.
    EXPECT_GT(window.renderer().staticShadowTexels(), 1024L * 1024) << "the city casts shadows at Medium";
    EXPECT_GT(window.renderer().shadowDrawCount(), 0) << "what moves casts shadows every frame";
}

} // namespace
} // namespace gw::app
