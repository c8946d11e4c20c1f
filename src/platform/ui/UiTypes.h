#pragma once
// Plain values shared by the UI widgets and the immediate-mode GUI. Pixels run right (x) and down (y)
// from the top-left corner: canvas pixels for widgets, screen pixels for GUI labels.
#include "platform/math/Vector.h"

namespace gw {

struct PixelRect {
    float x = 0, y = 0;
    float width = 0, height = 0; ///< [Limit: >= 0]
    constexpr bool operator==(const PixelRect&) const = default;
    // Left and top edges inclusive, right and bottom exclusive, so touching rectangles never share a pixel.
    constexpr bool contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

} // namespace gw
