#pragma once
// Named touch axes for game code. The window build feeds them from the touch pads and the mouse wheel,
// the console and the bot feed the same engine input axes, so the game reads one value whatever drives it.
#include <string_view>

namespace gw {

class Input;

class TouchAxes {
  public:
    static constexpr std::string_view kScrollWheel = "Mouse Scroll Wheel";

    // The axis's value this frame; 0 for an axis nobody has fed.
    static float value(std::string_view name);
    // A delta for this frame only (the wheel, a swipe): zeroed when the frame ends.
    static void feedDelta(Input& input, std::string_view name, float value);
};

} // namespace gw
