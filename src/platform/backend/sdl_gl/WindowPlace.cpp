/*
 * Weighs a remembered window place against the screens and yields either that place or the default
 * size with a reason. The size is judged before the position, so a size that does not fit discards
 * a good position as well. Everything comes from the arguments and nothing is kept between calls.
 */
#include "platform/backend/sdl_gl/WindowPlace.h"

#include <algorithm>

namespace gw::gl {

namespace {

// How much of the window's top strip must lie on a screen for it to count as on that screen: enough to
// grab its title bar.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 32;

std::string size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

// Measures the overlap of the window's top strip with the screen; where the two lie apart, a
// difference turns negative and the test fails. On a screen starting at x 0, an 800 wide window at
// x -700 still shows 100 points and passes, while at -750 it shows 50 and fails.
bool grabbable(const ScreenRect& window, const ScreenRect& screen) {
    const int left = std::max(window.x, screen.x);
    const int right = std::min(window.x + window.width, screen.x + screen.width);
    const int top = std::max(window.y, screen.y);
    const int bottom = std::min(window.y + std::min(window.height, kGrabHeight), screen.y + screen.height);
    return right - left >= std::min(kGrabWidth, window.width) &&
           bottom - top >= std::min(kGrabHeight, window.height);
}

} // namespace

std::string sizeProblem(int width, int height, std::span<const ScreenRect> screens) {
    if (screens.empty()) return {};
    const ScreenRect* largest = &screens.front();
    for (const ScreenRect& s : screens) {
        // Both sides must fit on the same screen; width from one and height from another do not
        // add up.
        if (width <= s.width && height <= s.height) return {};
        if (s.width * s.height > largest->width * largest->height) largest = &s;
    }
    return size(width, height) + " is larger than the screen (" + size(largest->width, largest->height) + ")";
}

WindowPlace chooseWindowPlace(const RememberedPlace& remembered, int defaultWidth, int defaultHeight,
                              std::span<const ScreenRect> screens) {
    WindowPlace fallback{defaultWidth, defaultHeight, {}, {}, {}};
    // Nothing remembered is no problem, so the reason stays empty here.
    if (!remembered.width || !remembered.height) return fallback;
    const int w = *remembered.width, h = *remembered.height;
    if (w < kMinimumWindowWidth || h < kMinimumWindowHeight) {
        fallback.problem = "the remembered size " + size(w, h) + " is below " +
                           size(kMinimumWindowWidth, kMinimumWindowHeight);
        return fallback;
    }
    if (std::string problem = sizeProblem(w, h, screens); !problem.empty()) {
        fallback.problem = "the remembered size " + problem;
        return fallback;
    }
    WindowPlace place{w, h, {}, {}, {}};
    // The size is kept even without a position; the empty x and y then mean centred.
    if (!remembered.x || !remembered.y || screens.empty()) return place;
    const ScreenRect window{*remembered.x, *remembered.y, w, h};
    for (const ScreenRect& s : screens)
        if (grabbable(window, s)) {
            place.x = window.x;
            place.y = window.y;
            return place;
        }
    // Returns the fallback, not `place`: a lost position drops the remembered size too.
    fallback.problem = "the remembered position " + std::to_string(window.x) + "," +
                       std::to_string(window.y) + " is off every screen";
    return fallback;
}

} // namespace gw::gl
