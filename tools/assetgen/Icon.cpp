// The game's icon: a castle gate between two towers under an amber sight ring, on a night-blue
// rounded square. One list of shapes is both rasterised (PNG at the sizes a desktop's icon theme
// wants) and written as SVG, so the scalable icon and the bitmaps are the same picture.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "AssetFamilies.h"
#include "AssetWriter.h"

namespace assetgen {
namespace {

constexpr double kCanvas = 256; // shape coordinates are in a 256 x 256 box, y down

struct Rgb {
    double r, g, b;
};

Rgb hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

std::string hexText(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return text;
}

struct Shape {
    enum Kind { Rect, Circle, Ring } kind;
    double x0, y0, x1, y1; ///< Rect: corners; Circle and Ring: centre (x0, y0), radius x1, Ring width y1
    double radius;         ///< Rect: corner radius
    Rgb top, bottom;       ///< a vertical gradient over the shape's height (equal for a flat fill)
};

Shape rect(double x0, double y0, double x1, double y1, Rgb c, double radius = 0) {
    return {Shape::Rect, x0, y0, x1, y1, radius, c, c};
}
Shape circle(double cx, double cy, double r, Rgb c) { return {Shape::Circle, cx, cy, r, 0, 0, c, c}; }
Shape ring(double cx, double cy, double r, double width, Rgb c) {
    return {Shape::Ring, cx, cy, r, width, 0, c, c};
}

std::vector<Shape> iconShapes() {
    const Rgb stone = hex(0x9aa3b0), stoneDark = hex(0x6f7886), gateway = hex(0x121a2b),
              amber = hex(0xf2b134);
    std::vector<Shape> s;
    Shape back = rect(8, 8, 248, 248, hex(0x2a3d61), 44);
    back.bottom = hex(0x0e1524);
    s.push_back(back);
    s.push_back(rect(60, 116, 196, 214, stone)); // the wall between the towers
    for (double x : {36.0, 160.0}) {
        s.push_back(rect(x, 78, x + 60, 214, stone)); // tower
        for (int m = 0; m < 3; ++m)                   // its merlons
            s.push_back(rect(x + m * 22, 58, x + m * 22 + 16, 80, stone));
        s.push_back(rect(x + 24, 108, x + 36, 134, gateway)); // arrow slit
    }
    for (int m = 0; m < 3; ++m)
        s.push_back(rect(104 + m * 20, 100, 116 + m * 20, 118, stone));
    s.push_back(rect(36, 204, 220, 214, stoneDark)); // footing
    s.push_back(rect(100, 150, 156, 214, gateway));  // the gateway and its arch
    s.push_back(circle(128, 150, 28, gateway));
    s.push_back(ring(128, 166, 30, 8, amber)); // the watch: a sight ring over the gate
    s.push_back(rect(124, 126, 132, 144, amber));
    s.push_back(rect(124, 188, 132, 206, amber));
    s.push_back(circle(128, 166, 5, amber));
    return s;
}

bool inside(const Shape& s, double x, double y) {
    switch (s.kind) {
    case Shape::Rect: {
        if (x < s.x0 || x >= s.x1 || y < s.y0 || y >= s.y1) return false;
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
    }
    return false;
}

double shapeTop(const Shape& s) { return s.kind == Shape::Rect ? s.y0 : s.y0 - s.x1; }
double shapeBottom(const Shape& s) { return s.kind == Shape::Rect ? s.y1 : s.y0 + s.x1; }

// 4 x 4 samples a pixel; each sample takes the colour of the last shape covering it.
std::vector<std::uint8_t> rasterise(const std::vector<Shape>& shapes, int size) {
    constexpr int kSamples = 4;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * size * 4);
    const double scale = kCanvas / size;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = (px + (sx + 0.5) / kSamples) * scale;
                    const double y = (py + (sy + 0.5) / kSamples) * scale;
                    const Shape* top = nullptr;
                    for (const Shape& s : shapes)
                        if (inside(s, x, y)) top = &s;
                    if (!top) continue;
                    const double t =
                        std::clamp((y - shapeTop(*top)) / (shapeBottom(*top) - shapeTop(*top)), 0.0, 1.0);
                    r += top->top.r + (top->bottom.r - top->top.r) * t;
                    g += top->top.g + (top->bottom.g - top->top.g) * t;
                    b += top->top.b + (top->bottom.b - top->top.b) * t;
                    covered += 1;
                }
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(py) * size + px) * 4];
            if (covered == 0) continue; // fully transparent
            out[0] = static_cast<std::uint8_t>(std::lround(r / covered * 255));
            out[1] = static_cast<std::uint8_t>(std::lround(g / covered * 255));
            out[2] = static_cast<std::uint8_t>(std::lround(b / covered * 255));
            out[3] = static_cast<std::uint8_t>(std::lround(covered / (kSamples * kSamples) * 255));
        }
    return rgba;
}

std::string svg(const std::vector<Shape>& shapes) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 "
           "256\">\n";
    int gradients = 0;
    for (const Shape& s : shapes) {
        std::string fill = hexText(s.top);
        if (hexText(s.top) != hexText(s.bottom)) {
            const std::string id = "shade" + std::to_string(gradients++);
            out << "  <linearGradient id=\"" << id << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                << "<stop offset=\"0\" stop-color=\"" << hexText(s.top) << "\"/>"
                << "<stop offset=\"1\" stop-color=\"" << hexText(s.bottom) << "\"/></linearGradient>\n";
            fill = "url(#" + id + ")";
        }
        switch (s.kind) {
        case Shape::Rect:
            out << "  <rect x=\"" << s.x0 << "\" y=\"" << s.y0 << "\" width=\"" << s.x1 - s.x0
                << "\" height=\"" << s.y1 - s.y0 << "\"";
            if (s.radius > 0) out << " rx=\"" << s.radius << "\"";
            out << " fill=\"" << fill << "\"/>\n";
            break;
        case Shape::Circle:
            out << "  <circle cx=\"" << s.x0 << "\" cy=\"" << s.y0 << "\" r=\"" << s.x1 << "\" fill=\""
                << fill << "\"/>\n";
            break;
        case Shape::Ring:
            out << "  <circle cx=\"" << s.x0 << "\" cy=\"" << s.y0 << "\" r=\"" << s.x1
                << "\" fill=\"none\" stroke=\"" << fill << "\" stroke-width=\"" << s.y1 << "\"/>\n";
            break;
        }
    }
    out << "</svg>\n";
    return out.str();
}

} // namespace

void writeIcon(const std::filesystem::path& assetsRoot) {
    const std::vector<Shape> shapes = iconShapes();
    for (int size : {64, 128, 256})
        writePng(assetsRoot, "icons/gatewatch-" + std::to_string(size) + ".png", size, size,
                 rasterise(shapes, size));
    writeText(assetsRoot, "icons/gatewatch.svg", svg(shapes));
}

} // namespace assetgen
