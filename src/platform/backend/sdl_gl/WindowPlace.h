#pragma once
// Where the game's window opens, decided from what the settings store remembers and the screens there
// are, apart from SDL so that every case can be tried without a display.
#include <optional>
#include <span>
#include <string>

namespace gw::gl {

// A screen's usable area (or a window's place), in window points on the desktop.
struct ScreenRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

// The smallest window the menus still read in.
inline constexpr int kMinimumWindowWidth = 320;
inline constexpr int kMinimumWindowHeight = 240;

struct RememberedPlace {
    std::optional<int> width, height; ///< both or neither are used
    std::optional<int> x, y;          ///< both or neither are used
};

struct WindowPlace {
    int width = 0, height = 0;
    std::optional<int> x, y; ///< empty: centred on the first screen
    std::string problem;     ///< non-empty: why the remembered place was not used
};

// The remembered place when it is whole and fits: its size at least the minimum and within the largest
// screen, its position keeping a corner of the window's top on one of the screens. Anything else opens
// the default size centred, with the reason. With no screens known (the offscreen driver) every size
// fits and the position is not used.
WindowPlace chooseWindowPlace(const RememberedPlace& remembered, int defaultWidth, int defaultHeight,
                              std::span<const ScreenRect> screens);

// Empty when width x height fits on one of the screens (or no screens are known); otherwise the reason,
// naming the largest screen.
std::string sizeProblem(int width, int height, std::span<const ScreenRect> screens);

} // namespace gw::gl
