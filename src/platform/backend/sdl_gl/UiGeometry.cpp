/*
 * Turns UI rectangles, fill amounts and world points into window coordinates, with y growing
 * downwards. fillShape picks a pivot and either a plain box or a sweep by angle; the sweep sends
 * rays from the pivot to the rectangle's edge and leaves a fan of triangles to draw. nineSlice and
 * uvAt tie such rectangles to texture coordinates, while fitInside and CanvasMapping::fit both
 * scale by the smaller of two ratios. Nothing is kept between calls: results are returned or
 * written to the caller's `out`.
 */
#include "platform/backend/sdl_gl/UiGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace gw::gl {

// The smaller ratio wins so that neither side overflows. A 1920x1080 canvas on a 1280x1024 screen
// gets min(0.667, 0.948) = 0.667, is 720 high and starts at y = 152.
CanvasMapping CanvasMapping::fit(Vec2 canvasSize, Vec2 screenSize) {
    // Written as a negated "all at least 1" so that a NaN size also ends in the identity.
    if (!(canvasSize.x >= 1 && canvasSize.y >= 1 && screenSize.x >= 1 && screenSize.y >= 1)) return {};
    CanvasMapping m;
    m.scale = std::min(screenSize.x / canvasSize.x, screenSize.y / canvasSize.y);
    m.offset = {(screenSize.x - canvasSize.x * m.scale) * 0.5f,
                (screenSize.y - canvasSize.y * m.scale) * 0.5f};
    return m;
}

namespace {

// Degrees clockwise from straight up on a y-down screen.
Vec2 direction(float degrees) {
    const float r = degrees * math::kDeg2Rad;
    return {std::sin(r), -std::cos(r)};
}

// The inverse of direction(): (1, 0) gives 90, and results run from -180 to 180.
float angleOf(Vec2 v) { return std::atan2(v.x, -v.y) * math::kRad2Deg; }

// Where a ray from `p` (inside or on the rectangle) along `d` leaves it.
Vec2 exitPoint(PixelRect r, Vec2 p, Vec2 d) {
    float t = INFINITY;
    // Components this small count as zero. direction(90) has a y of about 4e-8 from rounding; with
    // the pivot on the bottom edge that would give t = 0 and collapse the rim point onto the
    // pivot.
    constexpr float kTiny = 1e-6f;
    if (d.x > kTiny) t = std::min(t, (r.x + r.width - p.x) / d.x);
    if (d.x < -kTiny) t = std::min(t, (r.x - p.x) / d.x);
    if (d.y > kTiny) t = std::min(t, (r.y + r.height - p.y) / d.y);
    if (d.y < -kTiny) t = std::min(t, (r.y - p.y) / d.y);
    if (!std::isfinite(t)) t = 0;
    return {p.x + d.x * t, p.y + d.y * t};
}

// Builds the rim in clockwise order: the start ray, the corners passed on the way, the end ray.
// The pivot must lie inside or on the rectangle, as exitPoint expects.
void radial(PixelRect r, Vec2 pivot, float start, float sweep, FillShape& out) {
    out.pivot = pivot;
    if (sweep <= 0) return;
    out.rim.push_back(exitPoint(r, pivot, direction(start)));
    // Every corner inside the sweep joins the rim, so each fan triangle lies against one edge.
    float cornerAngles[4];
    int corners = 0;
    const Vec2 cs[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    for (Vec2 c : cs) {
        const Vec2 v{c.x - pivot.x, c.y - pivot.y};
        if (v.x * v.x + v.y * v.y < 1e-8f) continue; // the pivot's own corner
        // Adding 720 keeps fmod's argument positive, so rel is the clockwise angle from the start,
        // 0 to 360. Corners on either end ray are skipped, as that ray adds the point itself:
        // Radial90 at one half of a square ends exactly on the top-right corner.
        float rel = std::fmod(angleOf(v) - start + 720.0f, 360.0f);
        if (rel > 1e-4f && rel < sweep - 1e-4f) cornerAngles[corners++] = rel;
    }
    // At most four: an insertion sort (GCC 12 misreads std::sort's bounds on so small an array).
    for (int i = 1; i < corners; ++i)
        for (int j = i; j > 0 && cornerAngles[j - 1] > cornerAngles[j]; --j)
            std::swap(cornerAngles[j - 1], cornerAngles[j]);
    for (int i = 0; i < corners; ++i)
        out.rim.push_back(exitPoint(r, pivot, direction(start + cornerAngles[i])));
    out.rim.push_back(exitPoint(r, pivot, direction(start + sweep)));
}

} // namespace

void fillShape(PixelRect r, FillMethod method, float amount, FillShape& out) {
    out.clear();
    // clamp cannot be relied on for NaN, so an amount that is not finite counts as empty.
    // FillMethod::None then overrides whatever was passed.
    amount = std::isfinite(amount) ? math::clamp(amount, 0, 1) : 0;
    if (method == FillMethod::None) amount = 1;
    if (amount <= 0 || r.width <= 0 || r.height <= 0) {
        out.pivot = {r.x, r.y};
        return;
    }
    const float left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
    // Three rim points round the top-left pivot make the two triangles of a rectangle.
    auto box = [&](float l, float t, float rr, float b) {
        out.pivot = {l, t};
        out.rim.assign({{rr, t}, {rr, b}, {l, b}});
    };
    switch (method) {
    case FillMethod::None:
        box(left, top, right, bottom);
        break;
    case FillMethod::Horizontal:
        box(left, top, left + r.width * amount, bottom);
        break;
    case FillMethod::Vertical:
        box(left, bottom - r.height * amount, right, bottom);
        break;
    case FillMethod::Radial90:
        radial(r, {left, bottom}, 0, 90 * amount, out);
        break;
    case FillMethod::Radial180:
        radial(r, {left + r.width * 0.5f, bottom}, -90, 180 * amount, out);
        break;
    case FillMethod::Radial360:
        radial(r, {left + r.width * 0.5f, top + r.height * 0.5f}, 0, 360 * amount, out);
        break;
    }
}

bool worldToWindow(const Mat4& viewProjection, Vec3 point, Vec2 windowSize, Vec2& out) {
    const Vec4 clip = viewProjection * Vec4{point.x, point.y, point.z, 1};
    // Refuses w near zero, negative or NaN before dividing by it. Points off to the side still
    // return true, with `out` outside the window.
    if (!(clip.w > 1e-6f)) return false;
    out = {(clip.x / clip.w * 0.5f + 0.5f) * windowSize.x, (0.5f - clip.y / clip.w * 0.5f) * windowSize.y};
    return true;
}

void nineSlice(PixelRect r, Vec2 uv0, Vec2 uv1, Vec2 size, const float border[4], float scale,
               std::vector<SpritePatch>& out) {
    out.clear();
    if (r.width <= 0 || r.height <= 0 || size.x <= 0 || size.y <= 0) return;
    const bool sliced = border[0] > 0 || border[1] > 0 || border[2] > 0 || border[3] > 0;
    if (!sliced) {
        out.push_back({r, uv0, uv1});
        return;
    }
    // Screen lengths of the borders, shrunk together along an axis they do not fit.
    float left = border[0] * scale, top = border[1] * scale, right = border[2] * scale,
          bottom = border[3] * scale;
    // Borders of 30 and 30 in a width of 40 are scaled by 2/3 to 20 each; the middle column is
    // then 0 wide and is dropped below.
    if (left + right > r.width) {
        const float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > r.height) {
        const float k = r.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + top, r.y + r.height - bottom, r.y + r.height};
    const float du = (uv1.x - uv0.x) / size.x, dv = (uv1.y - uv0.y) / size.y;
    // Texture cuts use the unshrunk borders, so a squeezed corner still shows its whole picture.
    const float us[4] = {uv0.x, uv0.x + border[0] * du, uv1.x - border[2] * du, uv1.x};
    const float vs[4] = {uv0.y, uv0.y + border[1] * dv, uv1.y - border[3] * dv, uv1.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const PixelRect piece{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            if (piece.width <= 0 || piece.height <= 0) continue;
            out.push_back({piece, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}});
        }
}

PixelRect fitInside(PixelRect r, Vec2 size) {
    if (size.x <= 0 || size.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    // Size 50x50 in 200x100 gives k = 2: a 100x100 result, 50 in from the left.
    const float k = std::min(r.width / size.x, r.height / size.y);
    const float w = size.x * k, h = size.y * k;
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

Vec2 uvAt(PixelRect r, Vec2 uv0, Vec2 uv1, Vec2 p) {
    // A side without length maps to uv0 instead of dividing by zero. Points outside the rectangle
    // are not clamped.
    const float tx = r.width > 0 ? (p.x - r.x) / r.width : 0, ty = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return {uv0.x + (uv1.x - uv0.x) * tx, uv0.y + (uv1.y - uv0.y) * ty};
}

} // namespace gw::gl
