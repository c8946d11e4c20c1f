#pragma once
// Plain geometry for drawing the UI: fitting a canvas into the window, and the part of an image a fill
// amount leaves showing. No GL and no SDL here, so it is tested on its own.
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiTypes.h"

namespace gw::gl {

// A canvas scaled uniformly to fit the window and centred in it (bars on the long side).
struct CanvasMapping {
    float scale = 1;
    Vec2 offset{0, 0};

    // Screen and canvas sizes below one pixel give the identity.
    static CanvasMapping fit(Vec2 canvasSize, Vec2 screenSize);
    Vec2 toScreen(Vec2 canvasPoint) const {
        return {offset.x + canvasPoint.x * scale, offset.y + canvasPoint.y * scale};
    }
    Vec2 toCanvas(Vec2 screenPoint) const {
        return {(screenPoint.x - offset.x) / scale, (screenPoint.y - offset.y) / scale};
    }
    PixelRect toScreen(PixelRect r) const {
        return {offset.x + r.x * scale, offset.y + r.y * scale, r.width * scale, r.height * scale};
    }
};

// What of an image is drawn: a fan of triangles (pivot, rim[i], rim[i+1]). A whole image is its four
// corners around its top-left one; an empty one has no rim.
struct FillShape {
    Vec2 pivot;
    std::vector<Vec2> rim;
    void clear() { rim.clear(); }
};

// The shown part of `rect` (y down) for a fill method and amount (clamped to 0..1):
//   None        the whole rectangle
//   Horizontal  from the left edge, amount of the width
//   Vertical    from the bottom edge, amount of the height
//   Radial90    about the bottom-left corner, from straight up clockwise to the right
//   Radial180   about the bottom edge's middle, from the left clockwise over the top to the right
//   Radial360   about the centre, from straight up clockwise all the way round
// Radial fills sweep by angle. `out` is reused.
void fillShape(PixelRect rect, FillMethod method, float amount, FillShape& out);

// A piece of a sprite laid over the screen: where it goes and which part of the atlas it shows.
struct SpritePatch {
    PixelRect screen;
    Vec2 uv0, uv1; ///< top-left and bottom-right texture coordinates
};

// A sprite of `spriteSize` pixels (atlas part uv0..uv1) stretched over `rect`. Without a border it is
// one piece; with one (left, top, right, bottom, sprite pixels) it is nine: the corners keep their
// size times `scale` (shrunk together when the rectangle is smaller than the borders), the edges
// stretch along their side, the middle both ways. Pieces with no area are left out. `out` is reused.
void nineSlice(PixelRect rect, Vec2 uv0, Vec2 uv1, Vec2 spriteSize, const float border[4], float scale,
               std::vector<SpritePatch>& out);

// The largest rectangle of `size`'s proportions inside `rect`, centred in it.
PixelRect fitInside(PixelRect rect, Vec2 size);

// The texture coordinate of screen point `p` for a sprite part uv0..uv1 stretched over `rect`.
Vec2 uvAt(PixelRect rect, Vec2 uv0, Vec2 uv1, Vec2 p);

// Where a world point is seen in a window of `windowSize` points (y down) through a view-projection:
// false when it lies behind the camera (the point is then not drawn).
bool worldToWindow(const Mat4& viewProjection, Vec3 point, Vec2 windowSize, Vec2& out);

} // namespace gw::gl
