// The window's UI font: the configured TrueType file, or one warning line naming it and the built-in
// font when it cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/backend/sdl_gl/GameWindow.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

class UiFontTest : public test::EngineFixture {
  protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    // Opens a small window with `font`; the warnings about the font it logged.
    std::size_t fontWarnings(const std::string& font) {
        log.clear();
        GameWindow window(engine);
        WindowSettings s;
        s.width = 160;
        s.height = 90;
        s.hidden = true;
        s.sound = false;
        s.uiFont = font;
        EXPECT_TRUE(window.open(s)) << log.dump();
        EXPECT_TRUE(window.frame(1.0f / 60.0f));
        std::size_t n = 0;
        for (const LogLine& line : log.lines())
            if (line.text.find("UI font") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(UiFontTest, TheConfiguredFontLoadsAndABadOneFallsBackWithOneLineNamingIt) {
    EXPECT_EQ(fontWarnings(kUiFontFile), 0u)
        << "the configured font is installed by scripts/deps.sh: " << log.dump();
    const std::string dir = test::freshTempDir("ui_font");
    const std::string garbage = dir + "/garbage.ttf", empty = dir + "/empty.ttf";
    std::ofstream(garbage) << "this is not a font, only some text long enough";
    std::ofstream{empty};
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {{dir + "/missing.ttf", "cannot be read"},
                 {garbage, "is not a TrueType font"},
                 {empty, "is too short for a font"},
                 {dir, "cannot be read"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fontWarnings(c.path), 1u) << log.dump();
        EXPECT_TRUE(
            log.contains("overlay: the UI font " + c.path + " " + c.reason + "; texts use the built-in font"))
            << log.dump();
    }
}

} // namespace
} // namespace gw::gl
