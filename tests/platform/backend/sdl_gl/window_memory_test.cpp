// The game's window remembered through the settings store, and its layout following the surface it
// really draws into (SDL's offscreen driver: full screen changes what SDL reports, never the surface).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/core/Object.h"
#include "platform/render/VideoSettings.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

class WindowMemoryTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    SettingsStore& store() { return engine.system<SettingsSystem>().store(); }
    WindowSettings remembered() {
        WindowSettings s;
        s.width = 320;
        s.height = 240;
        s.hidden = false; // SDL takes a hidden window full screen only once it shows
        s.sound = false;
        s.remembered = true;
        return s;
    }
};

TEST_F(WindowMemoryTest, OpensAtTheRememberedSizeKeepsItsLayoutThroughFullScreenAndStoresItsPlace) {
    store().setInt(kWindowWidthKey, 400);
    store().setInt(kWindowHeightKey, 300);
    {
        GameWindow window(engine);
        ASSERT_TRUE(window.open(remembered())) << log.dump();
        Object& canvas = create("Canvas");
        canvas.addComponent<Canvas>();
        Object& red = scene->createObject("Red", canvas);
        red.addComponent<RectLayout>().stretch();
        red.addComponent<Image>().setColor({1, 0, 0, 1});
        ASSERT_TRUE(window.frame(1.0f / 60.0f));
        EXPECT_EQ(window.windowSize(), Vec2(400, 300));

        writeVideo(store(), VideoSetting::FullScreen, 1); // the video panel's row
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(window.frame(1.0f / 60.0f));
        EXPECT_TRUE(window.fullscreen());
        // The layout is the surface's, whatever SDL now says the window's size is.
        EXPECT_EQ(window.windowSize(), Vec2(400, 300));
        EXPECT_EQ(engine.system<UiSystem>().screenSize(), Vec2(400, 300));
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(window.readPixels(rgba, w, h));
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 300);
        // The UI too: the red canvas reaches down to its letterbox (300 - 37 px), as it would not if the
        // overlay drew for SDL's 1024x768.
        const std::size_t low =
            (static_cast<std::size_t>(h - 1 - 255) * static_cast<std::size_t>(w) + 200) * 4;
        EXPECT_GT(rgba[low], 200);
        EXPECT_LT(rgba[low + 1], 40);

        // F11, as the keyboard sends it.
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F11;
        key.key.keysym.scancode = SDL_SCANCODE_F11;
        key.key.state = SDL_PRESSED;
        SDL_PushEvent(&key);
        ASSERT_TRUE(window.frame(1.0f / 60.0f));
        EXPECT_FALSE(window.fullscreen());
        EXPECT_EQ(store().getInt(videoKey(VideoSetting::FullScreen).key, -1), 0);
    }
    EXPECT_EQ(store().getInt(kWindowWidthKey), 400);
    EXPECT_EQ(store().getInt(kWindowHeightKey), 300);
    EXPECT_TRUE(store().has(kWindowXKey));
}

TEST_F(WindowMemoryTest, CommandLineSizeAndFullScreenAreStoredAndABadRememberedSizeFallsBack) {
    store().setInt(kWindowWidthKey, 10);
    store().setInt(kWindowHeightKey, 10);
    {
        GameWindow window(engine);
        ASSERT_TRUE(window.open(remembered()));
        EXPECT_EQ(window.windowSize(), Vec2(320, 240));
        EXPECT_TRUE(
            log.contains("window: the remembered size 10x10 is below 320x240; opening centred at 320x240"))
            << log.dump();
    }
    WindowSettings given = remembered();
    given.width = 360;
    given.height = 250;
    given.sizeGiven = true;
    given.fullscreen = true;
    {
        GameWindow window(engine);
        ASSERT_TRUE(window.open(given));
        EXPECT_EQ(window.windowSize(), Vec2(360, 250));
        EXPECT_TRUE(window.fullscreen());
    }
    EXPECT_EQ(store().getInt(videoKey(VideoSetting::FullScreen).key, -1), 1);
    EXPECT_EQ(store().getInt(kWindowWidthKey), 360);
}

} // namespace
} // namespace gw::gl
