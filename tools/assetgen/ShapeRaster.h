#pragma once
// Flat shapes drawn in a box of canvas units (y down) and rasterised with 4 x 4 samples a pixel: the
// shapes covering a sample are laid over each other in list order (an erasing one clears what lies
// beneath it). The icon
// and the UI sprites are drawn with it.
#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgb {
    double r, g, b;
};

Rgb hex(std::uint32_t v);

struct Point {
    double x, y;
};

struct Shape {
    enum Kind { Rect, Circle, Ring, Polygon } kind;
    double x0, y0, x1, y1; ///< Rect: corners; Circle and Ring: centre (x0, y0), radius x1, Ring width y1
    double radius;         ///< Rect: corner radius
    Rgb top, bottom;       ///< a vertical gradient over the shape's height (equal for a flat fill)
    std::vector<Point> points = {}; ///< Polygon: its outline (even-odd), any winding
    bool erase = false;             ///< clears what lies beneath instead of painting
    double alpha = 1;               ///< opacity of what it paints
};

Shape rect(double x0, double y0, double x1, double y1, Rgb c, double radius = 0);
Shape circle(double cx, double cy, double r, Rgb c);
Shape ring(double cx, double cy, double r, double width, Rgb c);
Shape polygon(std::vector<Point> points, Rgb c);
// A quadrilateral band `width` wide along the segment a-b.
Shape bar(Point a, Point b, double width, Rgb c);
// The same shape clearing instead of painting.
Shape erasing(Shape s);

// The shapes over a canvas of canvasWidth x canvasHeight units, as width x height RGBA pixels.
std::vector<std::uint8_t> rasterise(const std::vector<Shape>& shapes, double canvasWidth, double canvasHeight,
                                    int width, int height);

} // namespace assetgen
