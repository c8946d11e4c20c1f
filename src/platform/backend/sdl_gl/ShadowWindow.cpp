/*
 * Maps world points to texels of a grid across the sun's rays and tracks which square of it is
 * held. A move reports the strips to draw; stored() then places each in the texture, and
 * SunGrid::view projects onto it. stored() uses only the size, so its answers do not change as the
 * window moves.
 */
#include "platform/backend/sdl_gl/ShadowWindow.h"

#include <algorithm>
#include <cmath>

namespace gw::gl {

// f is not normalised here, so `towardsSun` must have unit length for depths to come out in
// metres.
SunGrid::SunGrid(Vec3 towardsSun, float texelMetres) : f(towardsSun * -1.0f), texel(texelMetres) {
    // With the sun nearly overhead, up is almost parallel to f and their cross product close to
    // zero, hence forward.
    r = cross(std::fabs(f.y) > 0.99f ? Vec3::forward() : Vec3::up(), f).normalized();
    u = cross(f, r).normalized();
}

std::pair<int, int> SunGrid::texelOf(Vec3 p) const {
    // floor, since a cast alone rounds towards zero and would merge the bands either side of the
    // origin: -0.5 belongs to -1.
    return {static_cast<int>(std::floor(dot(r, p) / texel)), static_cast<int>(std::floor(dot(u, p) / texel))};
}

Mat4 SunGrid::view(const TexelRect& rect, float depthCentre, float depthRange) const {
    const float w = static_cast<float>(rect.width), h = static_cast<float>(rect.height);
    const float sx = 1.0f / (w * texel), sy = 1.0f / (h * texel), d = 1.0f / depthRange;
    Mat4 m = Mat4::identity();
    m.setRow(0, {r.x * sx, r.y * sx, r.z * sx, -static_cast<float>(rect.x) / w});
    m.setRow(1, {u.x * sy, u.y * sy, u.z * sy, -static_cast<float>(rect.y) / h});
    m.setRow(2, {f.x * d, f.y * d, f.z * d, 0.5f - depthCentre * d});
    m.setRow(3, {0, 0, 0, 1});
    return m;
}

void ShadowWindow::moveTo(int x, int y, std::vector<TexelRect>& exposed) {
    const int n = size_;
    const bool overlaps = holding_ && x < x_ + n && x_ < x + n && y < y_ + n && y_ < y + n;
    if (!overlaps) {
        exposed.push_back({x, y, n, n});
    } else {
        // The columns the old square did not reach, the full height of the new one; then, over the
        // columns both hold, the rows it did not.
        if (x < x_) exposed.push_back({x, y, x_ - x, n});
        // With n = 8, going from x_ = 0 to x = 3 exposes columns 8 to 10.
        if (x > x_) exposed.push_back({x_ + n, y, x - x_, n});
        const int from = std::max(x, x_), to = std::min(x, x_) + n;
        if (y < y_) exposed.push_back({from, y, to - from, y_ - y});
        if (y > y_) exposed.push_back({from, y_ + n, to - from, y - y_});
    }
    x_ = x;
    y_ = y;
    holding_ = true;
}

void ShadowWindow::stored(const TexelRect& r, std::vector<Stored>& out) const {
    const int n = size_;
    // % keeps the sign of a negative v; adding n corrects it: for n = 8, -3 gives 5.
    const auto wrap = [n](int v) { return (v % n + n) % n; };
    // Each axis in one or two runs: (grid start, texture start, length).
    struct Run {
        int grid, at, length;
    };
    const auto runs = [&](int from, int length, Run split[2]) {
        // With n = 8, 5 texels from 6 split into 2 at 6 and 3 at 0.
        const int at = wrap(from), first = std::min(length, n - at);
        split[0] = {from, at, first};
        split[1] = {from + first, 0, length - first};
        return first < length ? 2 : 1;
    };
    Run xs[2], ys[2];
    const int nx = runs(r.x, r.width, xs), ny = runs(r.y, r.height, ys);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            out.push_back({{xs[i].grid, ys[j].grid, xs[i].length, ys[j].length}, xs[i].at, ys[j].at});
}

} // namespace gw::gl
