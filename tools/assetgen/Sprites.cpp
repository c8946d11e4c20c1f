// Sprite atlases: the UI's pictures (button face, switches, lock, marker, pause, coin, weapons, the
// splash and menu backgrounds) drawn from shapes, and the effects' pictures (muzzle flash, spark, dust,
// blood, bullet hole, tracer) computed per pixel. Each atlas is one PNG with a JSON index of rectangles
// in pixels (x, y, w, h from the top left) and, for pictures drawn in nine patches, the border kept
// unstretched on each side (left, top, right, bottom).
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AssetFamilies.h"
#include "AssetWriter.h"
#include "ShapeRaster.h"

namespace assetgen {
namespace {

constexpr int kPadding = 2; // transparent pixels between cells, so filtering never reaches a neighbour

// One picture waiting to be packed: rgba holds width x height pixels of four bytes, row by row
// from the top. A border of four zeros means the picture has no nine patches.
struct Cell {
    std::string name;
    int width, height;
    std::vector<std::uint8_t> rgba;
    int border[4] = {0, 0, 0, 0};
};

// Transparent pixels take the colour of a covered neighbour (alpha stays 0), so a picture scaled with
// filtering has no dark fringe.
void bleed(Cell& c) {
    // Each pass grows the coloured fringe by one pixel, three in all. It reads c.rgba and writes
    // to next, so a colour found in this pass cannot spread further before the following one.
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<std::uint8_t> next = c.rgba;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                std::uint8_t* p = &next[(static_cast<std::size_t>(y) * c.width + x) * 4];
                // Covered pixels are kept, and so are transparent ones that an earlier pass has
                // already coloured.
                if (c.rgba[(static_cast<std::size_t>(y) * c.width + x) * 4 + 3] != 0 || p[0] || p[1] || p[2])
                    continue;
                int sum[3] = {0, 0, 0}, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= c.width || ny >= c.height) continue;
                        const std::uint8_t* q = &c.rgba[(static_cast<std::size_t>(ny) * c.width + nx) * 4];
                        // A transparent black neighbour has no colour to give and would darken the
                        // mean. A covered black one counts, because its alpha is not 0.
                        if (q[3] == 0 && !q[0] && !q[1] && !q[2]) continue;
                        for (int k = 0; k < 3; ++k)
                            sum[k] += q[k];
                        ++n;
                    }
                // Too far from the picture for this pass. A later pass may reach the pixel;
                // otherwise it stays transparent black.
                if (n == 0) continue;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(sum[k] / n);
            }
        c.rgba = std::move(next);
    }
}

void setBorder(Cell& c, int left, int top, int right, int bottom) {
    c.border[0] = left;
    c.border[1] = top;
    c.border[2] = right;
    c.border[3] = bottom;
}

Cell drawn(std::string name, int width, int height, double canvasWidth, double canvasHeight,
           const std::vector<Shape>& shapes) {
    // Canvas units are stretched to the pixel size. Pixels without coverage come back as zeros,
    // which is how bleed() recognises the ones to fill.
    Cell c{std::move(name), width, height, rasterise(shapes, canvasWidth, canvasHeight, width, height)};
    bleed(c);
    return c;
}

// --- The UI ---

const Rgb kWhite = hex(0xffffff), kNavy = hex(0x1b2a47), kNavyDeep = hex(0x101a2e), kOrange = hex(0xf28c28),
          kAmber = hex(0xf2b134), kGrey = hex(0x9aa3b0), kRed = hex(0xe0443a), kSteel = hex(0xc9d1dc),
          kSteelDark = hex(0x5b6472);

// The round badge every switch and the pause icon stand on, in a 96 x 96 box.
void badge(std::vector<Shape>& s) {
    // The smaller disc covers all but the outer 5 units of this one, which stay visible as the
    // rim. The badge has to be first in a list, since later shapes are painted over it.
    s.push_back(circle(48, 48, 46, kOrange));
    Shape disc = circle(48, 48, 41, hex(0x2a3d61));
    disc.bottom = kNavyDeep;
    s.push_back(disc);
}

std::vector<Shape> note(bool on) {
    std::vector<Shape> s;
    badge(s);
    const Rgb ink = on ? kWhite : kGrey;
    s.push_back(circle(36, 64, 9, ink));
    s.push_back(circle(62, 58, 9, ink));
    s.push_back(rect(41, 26, 46, 64, ink));
    s.push_back(rect(67, 20, 72, 58, ink));
    s.push_back(polygon({{41, 26}, {72, 20}, {72, 29}, {41, 35}}, ink));
    // Last in the list, so the stroke crosses both the badge and the note.
    if (!on) s.push_back(bar({24, 24}, {72, 72}, 8, kRed));
    return s;
}

// A ring's sector from angle `from` to `to` (degrees, 0 to the right, clockwise on screen).
Shape arc(Point centre, double radius, double width, double from, double to, Rgb c) {
    std::vector<Point> outline;
    constexpr int kSteps = 24;
    // The outline runs along the outer edge from `from` to `to`, then back along the inner edge,
    // so that it closes into a band. With both passes in the same direction the two ends would be
    // joined crosswise.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i <= kSteps; ++i) {
            const double t = pass == 0 ? i : kSteps - i;
            const double a = (from + (to - from) * t / kSteps) * 3.14159265358979 / 180;
            // Radius 14 and width 5 give an outer edge at 16.5 and an inner one at 11.5.
            const double r = radius + (pass == 0 ? width : -width) / 2;
            outline.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
        }
    return polygon(std::move(outline), c);
}

std::vector<Shape> speaker(bool on) {
    std::vector<Shape> s;
    badge(s);
    const Rgb ink = on ? kWhite : kGrey;
    s.push_back(rect(22, 38, 36, 58, ink, 2));
    s.push_back(polygon({{32, 38}, {52, 22}, {52, 74}, {32, 58}}, ink));
    if (on) {
        // Both waves share a centre on the cone's mouth at x = 52 and open 50 degrees up and down;
        // the outer one ends at 80.5, inside the badge.
        for (double r : {14.0, 26.0})
            s.push_back(arc({52, 48}, r, 5, -50, 50, ink));
    } else {
        s.push_back(bar({60, 36}, {80, 60}, 6, kRed));
        s.push_back(bar({80, 36}, {60, 60}, 6, kRed));
    }
    return s;
}

std::vector<Shape> pauseIcon() {
    std::vector<Shape> s;
    badge(s);
    // The two bars mirror each other about the badge's centre, x = 48, with a gap of 10 units.
    s.push_back(rect(32, 28, 43, 68, kWhite, 3));
    s.push_back(rect(53, 28, 64, 68, kWhite, 3));
    return s;
}

std::vector<Shape> padlock() {
    std::vector<Shape> s;
    s.push_back(ring(48, 38, 19, 8, kGrey));
    // Keeps only the upper arch of the ring. Erasing clears everything listed so far, so the legs
    // and the body have to come after it.
    s.push_back(erasing(rect(0, 40, 96, 96, kGrey)));
    // The legs take up the ring's band, 15 to 23 units either side of x = 48. They start at 38,
    // above the cut at 40, and end below the body's top at 46, so no gap shows at either end.
    s.push_back(rect(25, 38, 33, 50, kGrey));
    s.push_back(rect(63, 38, 71, 50, kGrey));
    Shape body = rect(18, 46, 78, 88, kAmber, 7);
    body.bottom = hex(0xc98a1c);
    s.push_back(body);
    s.push_back(circle(48, 62, 7, kNavyDeep));
    s.push_back(polygon({{45, 64}, {51, 64}, {53, 78}, {43, 78}}, kNavyDeep));
    return s;
}

std::vector<Shape> buttonFace() {
    std::vector<Shape> s;
    Shape rim = rect(0, 0, 64, 64, hex(0xb8c0cc), 14);
    s.push_back(rim);
    // The face stops 2 units short of the rim at the top and sides but 6 short at the bottom,
    // which leaves a thicker lip below and makes the button look raised.
    Shape face = rect(2, 2, 62, 58, kWhite, 12);
    face.bottom = hex(0xdfe4ea);
    s.push_back(face);
    Shape shine = rect(6, 4, 58, 10, kWhite, 6);
    s.push_back(shine);
    return s;
}

std::vector<Shape> markerPill() {
    std::vector<Shape> s;
    Shape glow = rect(0, 0, 64, 16, kWhite, 8);
    // Only the 3 units around the pill show this faint layer, because the pill on top is opaque.
    glow.alpha = 0.35;
    s.push_back(glow);
    Shape pill = rect(3, 3, 61, 13, kWhite, 5);
    pill.bottom = hex(0xe8e8e8);
    s.push_back(pill);
    return s;
}

std::vector<Shape> coin() {
    std::vector<Shape> s;
    Shape outer = circle(32, 32, 30, hex(0xffd45a));
    outer.bottom = hex(0xc98a1c);
    s.push_back(outer);
    Shape inner = circle(32, 32, 22, hex(0xf2b134));
    // The gradient runs the opposite way to the outer disc's, darker at the top, so the middle
    // looks sunk into the rim.
    inner.bottom = hex(0xffd45a);
    s.push_back(inner);
    s.push_back(rect(29, 18, 35, 46, hex(0xc98a1c), 2));
    return s;
}

// A backdrop stretched over the whole screen: light at the top, darker below, for tinting.
std::vector<Shape> backdrop() {
    std::vector<Shape> s;
    Shape b = rect(0, 0, 160, 90, kWhite);
    b.bottom = hex(0x9a9a9a);
    s.push_back(b);
    for (int i = 0; i < 8; ++i) { // faint diagonal bands
        // The bands lean to the right and overrun the canvas at both sides: the first starts at x
        // = -20 and the last ends at 208. Parts outside are never sampled. White on white cannot
        // be seen at the top, so they emerge towards the darker bottom.
        Shape band = bar({i * 24.0 - 20, 90}, {i * 24.0 + 40, 0}, 6, kWhite);
        band.alpha = 0.05;
        s.push_back(band);
    }
    return s;
}

// The splash (its title below the icon) and the information card's logo: the game's icon on a
// night-blue field.
std::vector<Shape> emblemOn(double width, double height, double size, double centreY, bool stripes) {
    std::vector<Shape> s;
    // Rounded corners go with the stripes; without them the field fills its cell to the corners.
    Shape field = rect(0, 0, width, height, hex(0x1d2b45), stripes ? 18 : 0);
    field.bottom = kNavyDeep;
    s.push_back(field);
    // The icon's shapes live in a 256 x 256 box. For the splash, size 76 in a width of 320 gives a
    // scale of about 0.297, x0 = 122 and y0 = 12.
    const double scale = size / 256, x0 = (width - size) / 2, y0 = centreY - size / 2;
    for (Shape shape : iconShapes()) {
        const auto at = [&](double& x, double& y) {
            x = x0 + x * scale;
            y = y0 + y * scale;
        };
        // A rectangle holds two points, and both are moved and scaled. A circle or ring holds one
        // point and then lengths, which are scaled but must not be moved. iconShapes() uses only
        // these three kinds, so no polygon outline has to be handled.
        if (shape.kind == Shape::Rect) {
            at(shape.x0, shape.y0);
            at(shape.x1, shape.y1);
            shape.radius *= scale;
        } else {
            at(shape.x0, shape.y0);
            shape.x1 *= scale;
            shape.y1 *= scale;
        }
        s.push_back(shape);
    }
    // The stripes fill the space on either side of the emblem with a margin of 10 units: at width
    // 252 and size 110 they run from 12 to 61 and from 191 to 240.
    if (stripes)
        for (double y : {height * 0.3, height * 0.5, height * 0.7}) {
            s.push_back(rect(12, y - 3, x0 - 10, y + 3, kAmber, 3));
            s.push_back(rect(x0 + size + 10, y - 3, width - 12, y + 3, kAmber, 3));
        }
    return s;
}

// Weapon silhouettes in a 252 x 146 box, muzzle to the right.
std::vector<Shape> weapon(int kind) {
    std::vector<Shape> s;
    const Rgb body = kSteel, dark = kSteelDark;
    // The numbers follow the list of names in uiCells(), so a change of order has to be made in
    // both places.
    switch (kind) {
    case 0: // pistol
        s.push_back(rect(60, 40, 200, 70, body, 4));
        s.push_back(polygon({{70, 66}, {110, 66}, {98, 124}, {62, 124}}, body));
        s.push_back(ring(120, 80, 12, 4, body));
        s.push_back(erasing(rect(100, 60, 140, 72, body)));
        s.push_back(rect(60, 40, 200, 50, hex(0xe3e8ee), 4));
        s.push_back(rect(186, 34, 194, 42, dark));
        break;
    case 1: // rifle
        s.push_back(polygon({{10, 60}, {70, 54}, {70, 78}, {14, 96}}, body));
        s.push_back(rect(70, 50, 180, 76, body, 3));
        s.push_back(rect(180, 58, 244, 66, body));
        // The magazine and the grip start at y = 74, inside the body that ends at 76, so no seam
        // shows between them.
        s.push_back(polygon({{112, 74}, {132, 74}, {140, 118}, {118, 118}}, body));
        s.push_back(polygon({{86, 74}, {100, 74}, {96, 104}, {80, 104}}, body));
        s.push_back(rect(96, 40, 150, 50, dark, 2));
        break;
    case 2: // silenced SMG: a short body, a stubby stock, the magazine under the grip, a long silencer
        s.push_back(polygon({{30, 62}, {62, 58}, {62, 74}, {34, 84}}, body));
        s.push_back(rect(62, 52, 150, 78, body, 3));
        s.push_back(rect(150, 58, 236, 72, dark, 6));
        s.push_back(polygon({{92, 76}, {108, 76}, {104, 128}, {90, 128}}, dark));
        s.push_back(polygon({{124, 76}, {138, 76}, {142, 104}, {126, 104}}, body));
        s.push_back(rect(80, 44, 120, 52, dark, 2));
        break;
    default: // machine gun: a long barrel in a shroud, a box magazine, a carry handle and a bipod
        s.push_back(polygon({{6, 60}, {60, 54}, {60, 80}, {10, 98}}, body));
        s.push_back(rect(60, 52, 160, 80, body, 3));
        s.push_back(rect(160, 58, 214, 74, dark, 3));
        s.push_back(rect(214, 62, 250, 68, body));
        s.push_back(rect(96, 80, 132, 118, dark, 3));
        s.push_back(polygon({{66, 80}, {80, 80}, {76, 108}, {62, 108}}, body));
        s.push_back(rect(90, 36, 140, 44, dark, 2));
        s.push_back(rect(94, 44, 100, 52, dark));
        s.push_back(rect(130, 44, 136, 52, dark));
        // The two legs start below the shroud, 10 units apart, and cross on their way down.
        s.push_back(bar({200, 74}, {214, 112}, 3, dark));
        s.push_back(bar({210, 74}, {196, 112}, 3, dark));
        break;
    }
    return s;
}

std::vector<Cell> uiCells() {
    std::vector<Cell> cells;
    cells.push_back(drawn("button", 64, 64, 64, 64, buttonFace()));
    // Applies to the cell just added. The border of 20 is wider than the rim's corner radius of
    // 14, so the rounded corners are never stretched.
    setBorder(cells.back(), 20, 20, 20, 20);
    cells.push_back(drawn("marker", 64, 16, 64, 16, markerPill()));
    // The round ends, 8 units each, are kept and the 48 units between them stretch sideways. Zeros
    // at the top and bottom mean that no rows are set apart.
    setBorder(cells.back(), 8, 0, 8, 0);
    cells.push_back(drawn("pause", 96, 96, 96, 96, pauseIcon()));
    cells.push_back(drawn("music_on", 96, 96, 96, 96, note(true)));
    cells.push_back(drawn("music_off", 96, 96, 96, 96, note(false)));
    cells.push_back(drawn("sound_on", 96, 96, 96, 96, speaker(true)));
    cells.push_back(drawn("sound_off", 96, 96, 96, 96, speaker(false)));
    cells.push_back(drawn("lock", 96, 96, 96, 96, padlock()));
    cells.push_back(drawn("coin", 64, 64, 64, 64, coin()));
    // In the order of the weapon selection's slots.
    const char* weapons[] = {"weapon_pistol", "weapon_rifle", "weapon_smg", "weapon_machine_gun"};
    for (int i = 0; i < 4; ++i)
        cells.push_back(drawn(weapons[i], 252, 146, 252, 146, weapon(i)));
    cells.push_back(drawn("menu_background", 160, 90, 160, 90, backdrop()));
    cells.push_back(drawn("splash", 320, 180, 320, 180, emblemOn(320, 180, 76, 50, false)));
    cells.push_back(drawn("logo", 252, 132, 252, 132, emblemOn(252, 132, 110, 66, true)));
    return cells;
}

// --- The effects, computed per pixel over coordinates u, v in -1..1 ---

// Smooth value noise, fixed: the same picture on every run.
double lattice(int x, int y) {
    // Unsigned arithmetic wraps around by definition, so negative coordinates are valid too and
    // the hash is the same on every platform.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits scaled to 0..1, both ends included.
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double noise(double x, double y) {
    // Rounds down, not towards zero, so cells stay one unit wide across the axes: -0.3 lies in
    // cell -1 at 0.7.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    // An S-curve that is level at 0 and 1, so neighbouring cells meet without a visible crease;
    // 0.25 becomes about 0.156.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = lattice(ix, iy), b = lattice(ix + 1, iy), c = lattice(ix, iy + 1),
                 d = lattice(ix + 1, iy + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

double fbm(double x, double y) {
    // The weights add up to 1, so the sum stays in 0..1 like noise() itself. The pictures below
    // subtract 0.5 to get a shift that goes both ways.
    return noise(x, y) * 0.55 + noise(x * 2.1, y * 2.1) * 0.3 + noise(x * 4.3, y * 4.3) * 0.15;
}

// Straight colour and alpha, nominally 0..1; computed() clamps what goes beyond.
struct Rgba {
    double r, g, b, a;
};

Cell computed(std::string name, int width, int height, const std::function<Rgba(double, double)>& pixel) {
    Cell c{std::move(name), width, height,
           std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Taken at pixel centres: in a cell 64 wide, u runs from -0.984 to 0.984 and is never
            // exactly 0. v grows downwards.
            const double u = (x + 0.5) / width * 2 - 1, v = (y + 0.5) / height * 2 - 1;
            const Rgba p = pixel(u, v);
            std::uint8_t* out = &c.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const double channel[4] = {p.r, p.g, p.b, p.a};
            // Every pixel gets its colour even where its alpha is 0, which is why these cells do
            // not go through bleed().
            for (int k = 0; k < 4; ++k)
                out[k] = static_cast<std::uint8_t>(std::lround(std::clamp(channel[k], 0.0, 1.0) * 255));
        }
    return c;
}

double smooth(double edge0, double edge1, double x) {
    // The edges may be given in falling order, and then the ramp falls: smooth(1.0, 0.2, x) is 0
    // from x = 1 upwards, 0.5 at 0.6 and 1 from 0.2 downwards. They must not be equal.
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

std::vector<Cell> effectCells() {
    std::vector<Cell> cells;
    // A star of six uneven spikes about a white-hot core; drawn adding light.
    cells.push_back(computed("flash", 64, 64, [](double u, double v) {
        const double r = std::hypot(u, v), a = std::atan2(v, u);
        // The absolute cosine of three times the angle peaks six times a turn, and the power
        // narrows the peaks into spikes. The second factor varies their height between 0.5 and 1.
        const double spikes = std::pow(std::abs(std::cos(a * 3)), 8) * (0.75 + 0.25 * std::cos(a * 5 + 1));
        // From 0.35 between the spikes to at most 0.95 at a tip, so the star fades out before the
        // edge of the cell.
        const double reach = 0.35 + 0.6 * spikes;
        const double glow = std::max(0.0, 1 - r / reach);
        const double core = std::max(0.0, 1 - r / 0.3);
        const double i = std::clamp(glow * glow + core, 0.0, 1.0);
        // The colour goes from white in the core to orange outside it; the brightness itself is
        // carried in alpha.
        return Rgba{1, 0.75 + 0.25 * core, 0.35 + 0.65 * core, i};
    }));
    cells.push_back(computed("spark", 32, 32, [](double u, double v) {
        const double r = std::hypot(u, v);
        // In the corners r is greater than 1, and a negative base with a fractional power would
        // give NaN, so the maximum is taken first.
        const double i = std::pow(std::max(0.0, 1 - r), 2.5);
        return Rgba{1, 0.7 + 0.3 * i, 0.3 + 0.5 * i, i};
    }));
    cells.push_back(computed("dust", 64, 64, [](double u, double v) {
        const double r = std::hypot(u, v);
        const double n = fbm(u * 3 + 11, v * 3 + 5);
        // The noise shifts the radius by up to 0.3 either way before the falling ramp is applied,
        // which makes the outline ragged. The second factor uses the same noise to thin the cloud
        // in places.
        const double a = smooth(1.0, 0.2, r + (n - 0.5) * 0.6) * (0.55 + 0.45 * n);
        // v is negative in the upper half, so the puff is lighter above and darker below. The sum
        // can exceed 1 and is clamped later.
        const double shade = 0.75 + 0.25 * n - 0.15 * v;
        return Rgba{shade, shade * 0.97, shade * 0.92, a};
    }));
    cells.push_back(computed("blood", 64, 64, [](double u, double v) {
        const double r = std::hypot(u, v);
        const double n = fbm(u * 4 + 3, v * 4 + 17);
        // Finer noise than the dust's and a larger shift, up to 0.4, break the edge up more.
        const double a = smooth(1.0, 0.15, r + (n - 0.5) * 0.8) * (0.5 + 0.5 * n);
        return Rgba{0.55 + 0.2 * n, 0.03, 0.03, a};
    }));
    // A dark hole in a ring of broken, scorched surface; drawn over the wall with its alpha.
    cells.push_back(computed("bullet_hole", 64, 64, [](double u, double v) {
        const double r = std::hypot(u, v), a = std::atan2(v, u);
        // Without the inner sine there would be eight evenly spaced peaks; it shifts them so the
        // cracks look irregular. The high power keeps them thin.
        const double cracks = std::pow(std::abs(std::sin(a * 4 + std::sin(a * 7) * 0.6)), 14);
        // Solid inside a radius of about 0.16 and gone by about 0.24, with the noise moving that
        // edge by up to 0.04.
        const double hole = smooth(0.24, 0.16, r + (fbm(u * 6, v * 6) - 0.5) * 0.08);
        const double scorch = smooth(0.9, 0.2, r) * (0.35 + 0.3 * fbm(u * 5 + 9, v * 5 + 2));
        const double crack = cracks * smooth(0.8, 0.25, r) * 0.8;
        // The strongest layer wins. Adding them would make the alpha jump where a crack runs
        // through the scorched ring.
        const double alpha = std::max({hole, scorch, crack});
        const double shade = 0.05 + 0.12 * (1 - hole);
        return Rgba{shade, shade * 0.95, shade * 0.9, alpha};
    }));
    // A streak along u: bright in the middle of its width, fading at both ends, hotter at the head.
    cells.push_back(computed("tracer", 64, 16, [](double u, double v) {
        const double across = std::exp(-v * v * 9);
        // The tail fades in slowly from u = -1 to -0.2, and the head at the right ends within the
        // last 0.3.
        const double along = smooth(-1.0, -0.2, u) * smooth(1.0, 0.7, u);
        const double i = across * along;
        return Rgba{1, 0.85 + 0.15 * across, 0.55 + 0.35 * across, i};
    }));
    return cells;
}

// Shelves in list order, `width` wide; the height is the next power of two that holds them.
void writeAtlas(const std::filesystem::path& root, const std::string& name, int width,
                std::vector<Cell> cells) {
    // Positions are worked out first, in step with the cells, because the picture's height is not
    // known until the last shelf is filled.
    std::vector<int> xs, ys;
    int x = kPadding, y = kPadding, shelf = 0;
    for (const Cell& c : cells) {
        // Room for the right padding counts too. In the UI atlas the sixth cell would end at 428 +
        // 96 + 2 = 526, past 512, so it starts a new shelf at y = 2 + 96 + 2 = 100. A single cell
        // has to fit within width minus both paddings.
        if (x + c.width + kPadding > width) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        xs.push_back(x);
        ys.push_back(y);
        x += c.width + kPadding;
        shelf = std::max(shelf, c.height);
    }
    // The UI's last shelf starts at 676 and is 132 high; with the padding that needs 810 rows, so
    // the height becomes 1024.
    int height = 1;
    while (height < y + shelf + kPadding)
        height *= 2;
    // Starts out as zeros, so the padding and the unused ends of shelves are transparent.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    // Keeps keys in the order they are added, unlike the plain json type, which sorts them.
    nlohmann::ordered_json index;
    index["image"] = name + ".png";
    index["width"] = width;
    index["height"] = height;
    index["sprites"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // Copied row by row, because a row of the atlas is longer than a row of the cell.
        for (int row = 0; row < c.height; ++row)
            std::copy_n(&c.rgba[static_cast<std::size_t>(row) * c.width * 4], c.width * 4,
                        &rgba[(static_cast<std::size_t>(ys[i] + row) * width + xs[i]) * 4]);
        nlohmann::ordered_json entry;
        entry["name"] = c.name;
        entry["x"] = xs[i];
        entry["y"] = ys[i];
        entry["w"] = c.width;
        entry["h"] = c.height;
        // One side other than 0 is enough: the marker's 8, 0, 8, 0 is written in full, and
        // pictures without a border get no such key.
        if (c.border[0] || c.border[1] || c.border[2] || c.border[3])
            entry["border"] = {c.border[0], c.border[1], c.border[2], c.border[3]};
        index["sprites"].push_back(entry);
    }
    writePng(root, "sprites/" + name + ".png", width, height, rgba);
    writeText(root, "sprites/" + name + ".json", index.dump(1) + "\n");
}

} // namespace

void writeSprites(const std::filesystem::path& assetsRoot) {
    // The widths have to hold the widest cell with padding on both sides: 324 for the splash here,
    // 68 for the effects.
    writeAtlas(assetsRoot, "ui", 512, uiCells());
    writeAtlas(assetsRoot, "effects", 256, effectCells());
}

} // namespace assetgen
