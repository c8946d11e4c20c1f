/*
 * Builds shapes as plain values and samples them into RGBA pixels. The constructors pack each
 * kind's geometry into the same few fields, and inside(), shapeTop() and shapeBottom() unpack them
 * again, so a new kind has to be handled in all of these. For each sample, rasterise() walks the
 * list from first to last, which makes list order the stacking order. The result has straight
 * alpha, not premultiplied.
 */
#include "ShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Rgb hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

Shape rect(double x0, double y0, double x1, double y1, Rgb c, double radius) {
    return {Shape::Rect, x0, y0, x1, y1, radius, c, c};
}
Shape circle(double cx, double cy, double r, Rgb c) { return {Shape::Circle, cx, cy, r, 0, 0, c, c}; }
// The radius runs to the middle of the band: radius 19 and width 8 cover distances 15 to 23.
Shape ring(double cx, double cy, double r, double width, Rgb c) {
    return {Shape::Ring, cx, cy, r, width, 0, c, c};
}

Shape polygon(std::vector<Point> points, Rgb c) {
    double top = points.empty() ? 0 : points[0].y, bottom = top;
    for (Point p : points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    Shape s{Shape::Polygon, 0, top, 0, bottom, 0, c, c};
    s.points = std::move(points);
    return s;
}

Shape bar(Point a, Point b, double width, Rgb c) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Half the width along the segment's normal. From (0, 0) to (10, 0) with width 4 the corners
    // lie at y = 2 and y = -2. A segment of length 0 gives four equal points, which cover nothing.
    const double nx = len > 0 ? -dy / len * width / 2 : 0, ny = len > 0 ? dx / len * width / 2 : 0;
    return polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
                   c);
}

Shape erasing(Shape s) {
    s.erase = true;
    return s;
}

namespace {

bool inside(const Shape& s, double x, double y) {
    switch (s.kind) {
    case Shape::Rect: {
        // The right and bottom edges are excluded, so two rectangles that share an edge never both
        // cover a sample on it.
        if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
        // The nearest point of the rectangle shrunk by the radius. With corners (0, 0) and (64,
        // 64) and radius 14, the point (2, 2) is measured from (14, 14): 288 is more than 196, so
        // it is outside.
        const double cx = std::clamp(x, s.x0 + s.radius, s.x1 - s.radius);
        const double cy = std::clamp(y, s.y0 + s.radius, s.y1 - s.radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.radius * s.radius;
    }
    case Shape::Circle:
        return (x - s.x0) * (x - s.x0) + (y - s.y0) * (y - s.y0) <= s.x1 * s.x1;
    case Shape::Ring: {
        const double d = std::hypot(x - s.x0, y - s.y0);
        return std::abs(d - s.x1) <= s.y1 / 2;
    }
    case Shape::Polygon: {
        bool in = false;
        for (std::size_t i = 0, j = s.points.size() - 1; i < s.points.size(); j = i++) {
            const Point a = s.points[i], b = s.points[j];
            // Counts the edges crossed to the right of the point; an odd number means inside. A
            // horizontal edge fails the first test, so the division never sees a zero height.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
    }
    return false;
}

double shapeTop(const Shape& s) {
    return s.kind == Shape::Circle || s.kind == Shape::Ring ? s.y0 - s.x1 : s.y0;
}
double shapeBottom(const Shape& s) {
    return s.kind == Shape::Circle || s.kind == Shape::Ring ? s.y0 + s.x1 : s.y1;
}

} // namespace

std::vector<std::uint8_t> rasterise(const std::vector<Shape>& shapes, double canvasWidth, double canvasHeight,
                                    int width, int height) {
    constexpr int kSamples = 4;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    const double sx = canvasWidth / width, sy = canvasHeight / height;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int ky = 0; ky < kSamples; ++ky)
                for (int kx = 0; kx < kSamples; ++kx) {
                    const double x = (px + (kx + 0.5) / kSamples) * sx;
                    const double y = (py + (ky + 0.5) / kSamples) * sy;
                    // Each covering shape over what lies beneath, premultiplied.
                    double sr = 0, sg = 0, sb = 0, sa = 0;
                    for (const Shape& s : shapes) {
                        if (!inside(s, x, y)) continue;
                        if (s.erase) {
                            sr = sg = sb = sa = 0;
                            continue;
                        }
                        const double span = shapeBottom(s) - shapeTop(s);
                        // A ring's top and bottom are taken at its middle radius, so its outer
                        // half can lie beyond them; the clamp holds the end colour there.
                        const double t = span > 0 ? std::clamp((y - shapeTop(s)) / span, 0.0, 1.0) : 0.0;
                        const double a = s.alpha, keep = 1 - a;
                        sr = (s.top.r + (s.bottom.r - s.top.r) * t) * a + sr * keep;
                        sg = (s.top.g + (s.bottom.g - s.top.g) * t) * a + sg * keep;
                        sb = (s.top.b + (s.bottom.b - s.top.b) * t) * a + sb * keep;
                        sa = a + sa * keep;
                    }
                    r += sr;
                    g += sg;
                    b += sb;
                    covered += sa;
                }
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(py) * width + px) * 4];
            if (covered == 0) continue; // fully transparent
            // Dividing by the coverage undoes the premultiplication, so an edge pixel keeps the
            // shape's full colour. With 4 of 16 samples in pure red, red is 255 and alpha is 64.
            out[0] = static_cast<std::uint8_t>(std::lround(r / covered * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(g / covered * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(b / covered * 255));
            out[3] = static_cast<std::uint8_t>(std::lround(covered / (kSamples * kSamples) * 255));
        }
    return rgba;
}

} // namespace assetgen
