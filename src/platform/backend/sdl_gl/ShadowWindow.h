#pragma once
// Where the static city's depth in the sun's view is kept between frames. A cascade's shadow map is a
// square of texels of a grid fixed in the sun's view (texel (i, j) covers the i-th and j-th texel-wide
// band across the sun's rays), so any two squares of the same texel size line up texel for texel. The
// window holds a larger square of that grid, `size` texels a side, in a texture as large, grid texel
// (i, j) at (i mod size, j mod size): when the window moves on, what it left is overwritten by what it
// newly covers and only that is drawn again; what it still holds stays where it is.
#include <utility>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace gw::gl {

// A rectangle of grid texels: x, y its first column and row.
struct TexelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TexelRect&) const = default;
};

// The sun's grid of texels `texel` metres wide: bands across its rays counted from the world's origin,
// along the axes r and u; f is the rays' travel.
struct SunGrid {
    Vec3 r, u, f;
    float texel;
    SunGrid(Vec3 towardsSun, float texelMetres);
    // The grid texel that holds `p`.
    std::pair<int, int> texelOf(Vec3 p) const;
    // An orthographic view along the rays of the grid texels `rect`, to texture space: x and y 0..1
    // across the rectangle, depth 0..1 over `depthRange` metres along the rays with `depthCentre` (a
    // distance along them from the origin) in the middle.
    Mat4 view(const TexelRect& rect, float depthCentre, float depthRange) const;
};

class ShadowWindow {
  public:
    // A part of a grid rectangle and where it lies in the window's texture.
    struct Stored {
        TexelRect grid;
        int x = 0, y = 0;
        bool operator==(const Stored&) const = default;
    };

    ShadowWindow() = default;
    explicit ShadowWindow(int size) : size_(size) {}
    int size() const { return size_; }
    // Whether it holds anything (it holds nothing until it is first moved, and after forget()).
    bool holding() const { return holding_; }
    // The grid texels held.
    TexelRect rect() const { return {x_, y_, size_, size_}; }
    bool holds(const TexelRect& r) const {
        return holding_ && r.x >= x_ && r.y >= y_ && r.x + r.width <= x_ + size_ &&
               r.y + r.height <= y_ + size_;
    }

    // Holds the square from grid texel (x, y) from now on; appends what it did not hold before, to be
    // drawn (all of it when it held nothing, or nothing of the new square).
    void moveTo(int x, int y, std::vector<TexelRect>& exposed);
    // What it holds is out of date: the next move draws it all.
    void forget() { holding_ = false; }
    // Appends the parts of `r` (inside the window) as they lie in the texture: up to four, where the
    // rectangle runs over the texture's edges.
    void stored(const TexelRect& r, std::vector<Stored>& out) const;

  private:
    int size_ = 0;
    int x_ = 0, y_ = 0;
    bool holding_ = false;
};

} // namespace gw::gl
