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
#include "ShapeRaster.h"

namespace assetgen {
namespace {

constexpr double kCanvas = 256; // shape coordinates are in a 256 x 256 box, y down

std::string hexText(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                  static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
    return text;
}

} // namespace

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

namespace {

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
        case Shape::Polygon:
            out << "  <polygon points=\"";
            for (const Point& p : s.points)
                out << p.x << "," << p.y << " ";
            out << "\" fill=\"" << fill << "\"/>\n";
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
                 rasterise(shapes, kCanvas, kCanvas, size, size));
    writeText(assetsRoot, "icons/gatewatch.svg", svg(shapes));
}

} // namespace assetgen
