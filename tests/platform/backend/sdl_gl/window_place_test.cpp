// Where the game's window opens from what the store remembers: the remembered place where it fits a
// screen, the default size centred otherwise, with the reason.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/sdl_gl/WindowPlace.h"

namespace gw::gl {
namespace {

TEST(WindowPlace, TheRememberedPlaceOnlyWhereItFitsAScreen) {
    // Two screens side by side: 1920x1080 with a 1280x1024 to its right.
    const std::vector<ScreenRect> two{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* name;
        RememberedPlace remembered;
        int width, height;
        std::optional<int> x;
        const char* problem; // empty: none
    };
    // The negative positions turn on what stays visible: at x -900 a window 1000 wide still shows
    // its right 100 pixels and its top edge, so the place is kept. At y -650 a height of 700
    // leaves only the bottom 50 pixels on the screen, and size and position both fall back. 2500
    // would fit the 3200 pixels of both screens together, but a size has to fit a single one.
    const Case cases[] = {
        {"nothing remembered", {}, 1280, 720, {}, ""},
        {"size only", {1000, 700, {}, {}}, 1000, 700, {}, ""},
        {"size and place", {1000, 700, 100, 50}, 1000, 700, 100, ""},
        {"on the second screen", {1000, 700, 2000, 100}, 1000, 700, 2000, ""},
        {"hanging off a left edge, title bar reachable", {1000, 700, -900, 10}, 1000, 700, -900, ""},
        {"off every screen", {1000, 700, 5000, 100}, 1280, 720, {}, "position 5000,100 is off every screen"},
        {"only its bottom on a screen", {1000, 700, 100, -650}, 1280, 720, {}, "off every screen"},
        {"too small", {0, 0, 10, 10}, 1280, 720, {}, "size 0x0 is below 320x240"},
        {"larger than any screen",
         {2500, 1100, 0, 0},
         1280,
         720,
         {},
         "2500x1100 is larger than the screen (1920x1080)"},
        {"fits only the larger screen", {1900, 1050, 0, 0}, 1900, 1050, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace p = chooseWindowPlace(c.remembered, 1280, 720, two);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.x, c.x);
        // The table holds no y, so this checks only that both coordinates are given or neither is.
        EXPECT_EQ(p.x.has_value(), p.y.has_value());
        // A row may give just part of the reason, as "off every screen" does without the position.
        if (*c.problem)
            EXPECT_NE(p.problem.find(c.problem), std::string::npos) << p.problem;
        else
            EXPECT_EQ(p.problem, "");
    }
}

TEST(WindowPlace, WithoutScreensAnySizeFitsAndNoPositionIsUsed) {
    // With no screen to measure against, the size is kept though the position is dropped.
    const WindowPlace p = chooseWindowPlace({3000, 2000, 5000, 5000}, 1280, 720, {});
    EXPECT_EQ(p.width, 3000);
    EXPECT_FALSE(p.x);
    EXPECT_EQ(sizeProblem(9000, 9000, {}), "");
    const std::vector<ScreenRect> one{{0, 0, 1600, 900}};
    // The limit is inclusive: 1600 fits exactly, and one pixel more in width alone is refused.
    EXPECT_EQ(sizeProblem(1600, 900, one), "");
    EXPECT_EQ(sizeProblem(1601, 900, one), "1601x900 is larger than the screen (1600x900)");
}

} // namespace
} // namespace gw::gl
