// The city's tiling surface textures (textures/*.png): asphalt with lane markings, pavement slabs, the
// squares' flagstones, brick, plaster, concrete panels, window rows, a glass curtain wall, roof tiles,
// grass, packed earth, wood planks, the bank's sandstone, marble and the castle's large stones. Every texture
// tiles seamlessly: the noise is periodic over the image and every pattern repeats a whole number of times.
//
// The material's tile size (metres per repeat) sets the texel density in the world; these images are
// drawn for roughly 1-2 cm per texel near the eye.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "AssetFamilies.h"
#include "AssetWriter.h"

namespace assetgen {
namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float s) { return {a.r * s, a.g * s, a.b * s}; }

std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 0..1 from the lattice point.
float lattice(int x, int y, int period, std::uint32_t seed) {
    const auto wrap = [period](int v) {
        return static_cast<std::uint32_t>(((v % period) + period) % period);
    };
    return static_cast<float>(hash(wrap(x), wrap(y), seed) & 0xffffu) / 65535.0f;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

// Value noise with `cells` lattice cells across a unit square, periodic over it; u, v in 0..1.
float noise(float u, float v, int cells, std::uint32_t seed) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    const float a = lattice(x0, y0, cells, seed), b = lattice(x0 + 1, y0, cells, seed);
    const float c = lattice(x0, y0 + 1, cells, seed), d = lattice(x0 + 1, y0 + 1, cells, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Several octaves, 0..1 about 0.5.
float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, cells << o, seed + static_cast<std::uint32_t>(o) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

class Picture {
  public:
    Picture(int width, int height)
        : w_(width), h_(height), pixels_(static_cast<std::size_t>(width) * height) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // Fills every pixel from its centre in 0..1 (u right, v down).
    void paint(const std::function<Rgb(float u, float v, int x, int y)>& f) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                pixels_[static_cast<std::size_t>(y) * w_ + x] =
                    f((static_cast<float>(x) + 0.5f) / static_cast<float>(w_),
                      (static_cast<float>(y) + 0.5f) / static_cast<float>(h_), x, y);
    }
    void write(const std::filesystem::path& root, const std::string& name) const {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(pixels_.size() * 4);
        const auto byte = [](float v) {
            return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * 255.0f + 0.5f), 0, 255));
        };
        for (const Rgb& p : pixels_)
            rgba.insert(rgba.end(), {byte(p.r), byte(p.g), byte(p.b), 255});
        writePng(root, "textures/" + name + ".png", w_, h_, rgba);
    }

  private:
    int w_, h_;
    std::vector<Rgb> pixels_;
};

// Distance (in the same units) to the nearest line of a grid of `count` lines over 0..1.
float toGridLine(float t, int count) {
    const float s = t * static_cast<float>(count);
    const float f = s - std::floor(s);
    return std::min(f, 1 - f) / static_cast<float>(count);
}

// A running bond of `rows` courses and `perRow` units a course, each unit shaded on its own; `joint`
// is the mortar's width as a share of a course.
Rgb bond(float u, float v, int rows, int perRow, float joint, Rgb unit, Rgb mortar, float spread,
         std::uint32_t seed, float grain) {
    const float rowF = v * static_cast<float>(rows);
    const int row = static_cast<int>(std::floor(rowF));
    const float shift = (row % 2) ? 0.5f : 0.0f;
    const float colF = u * static_cast<float>(perRow) + shift;
    const int col = static_cast<int>(std::floor(colF)) % perRow;
    const float fy = rowF - std::floor(rowF), fx = colF - std::floor(colF);
    const float aspect = static_cast<float>(rows) / static_cast<float>(perRow);
    const float edge = std::min(std::min(fy, 1 - fy), std::min(fx, 1 - fx) / aspect);
    const float n = fbm(u, v, 16, 3, seed) - 0.5f;
    if (edge < joint * 0.5f) return scale(mortar, 1 + n * 0.3f);
    const float tone = lattice(col, row, 1 << 16, seed + 7) - 0.5f;
    return scale(unit, 1 + tone * spread + n * grain);
}

void asphalt(const std::filesystem::path& root) {
    // 10 m across (a carriageway), 10 m along: a dashed centre line and solid edge lines, worn.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float n = fbm(u, v, 32, 4, 11);
        const float speck = noise(u, v, 128, 12) > 0.82f ? 0.08f : 0.0f;
        Rgb c = scale({0.19f, 0.19f, 0.21f}, 0.8f + n * 0.45f + speck);
        const float wear = fbm(u, v, 8, 3, 13);
        const bool centre = std::fabs(v - 0.5f) < 0.0075f && std::fmod(u * 2, 1.0f) < 0.55f;
        const bool edge = std::fabs(v - 0.06f) < 0.006f || std::fabs(v - 0.94f) < 0.006f;
        if (centre || edge) c = mix(c, {0.86f, 0.85f, 0.8f}, 0.9f - wear * 0.5f);
        return c;
    });
    p.write(root, "asphalt");
}

void pavement(const std::filesystem::path& root) {
    // 3 m square: 5 x 5 slabs of 0.6 m.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const int sx = static_cast<int>(u * 5), sy = static_cast<int>(v * 5);
        const float tone = lattice(sx, sy, 5, 21) - 0.5f;
        const float n = fbm(u, v, 16, 4, 22);
        Rgb c = scale({0.6f, 0.58f, 0.54f}, 0.92f + tone * 0.12f + (n - 0.5f) * 0.25f);
        const float d = std::min(toGridLine(u, 5), toGridLine(v, 5));
        if (d < 0.004f) c = scale(c, 0.62f);
        return c;
    });
    p.write(root, "pavement");
}

void paving(const std::filesystem::path& root) {
    // The squares' flagstones, 4 m square: 4 courses of 1 m, the flags of a course 1.33 m long and
    // shifted course by course, in warm and cool greys; worn darker along the joints.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const int row = static_cast<int>(v * 4);
        const float shift = static_cast<float>(row % 3) / 3.0f;
        const float colF = u * 3 + shift;
        const int col = static_cast<int>(colF) % 3;
        const float tone = lattice(col, row, 1 << 16, 151) - 0.5f, warm = lattice(col, row, 1 << 16, 152);
        const float n = fbm(u, v, 16, 4, 153);
        const Rgb cool{0.5f, 0.5f, 0.5f}, sand{0.56f, 0.52f, 0.45f};
        Rgb c = scale(mix(cool, sand, warm), 0.94f + tone * 0.14f + (n - 0.5f) * 0.22f);
        const float fx = colF - std::floor(colF);
        const float d = std::min(toGridLine(v, 4), std::min(fx, 1 - fx) / 3.0f);
        if (d < 0.0035f) return scale(c, 0.55f);
        if (d < 0.012f) c = scale(c, 0.9f + d / 0.012f * 0.1f);
        return c;
    });
    p.write(root, "paving");
}

void brick(const std::filesystem::path& root) {
    // 3 m square: 40 courses of 7.5 cm, bricks 25 cm long.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        return bond(u, v, 40, 12, 0.18f, {0.56f, 0.28f, 0.2f}, {0.62f, 0.6f, 0.55f}, 0.3f, 31, 0.35f);
    });
    p.write(root, "brick");
}

void plaster(const std::filesystem::path& root) {
    // 4 m square: a warm off-white render with soft stains.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float fine = fbm(u, v, 64, 3, 41), stain = fbm(u, v, 4, 3, 42);
        return scale({0.76f, 0.72f, 0.65f}, 0.9f + (fine - 0.5f) * 0.14f + (stain - 0.5f) * 0.2f);
    });
    p.write(root, "plaster");
}

void concrete(const std::filesystem::path& root) {
    // 6 m square: 2 x 2 cast panels with tie holes.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float n = fbm(u, v, 32, 4, 51), blot = fbm(u, v, 6, 2, 52);
        Rgb c = scale({0.56f, 0.56f, 0.57f}, 0.88f + (n - 0.5f) * 0.25f + (blot - 0.5f) * 0.2f);
        if (std::min(toGridLine(u, 2), toGridLine(v, 2)) < 0.003f) c = scale(c, 0.6f);
        const float hx = std::fabs(std::fmod(u * 8, 1.0f) - 0.5f),
                    hy = std::fabs(std::fmod(v * 8, 1.0f) - 0.5f);
        if (hx * hx + hy * hy < 0.006f) c = scale(c, 0.55f);
        return c;
    });
    p.write(root, "concrete");
}

// A pane of glass reflecting the sky: brighter at the top, a diagonal sheen.
Rgb pane(float u, float v, float seedTone) {
    const Rgb sky = mix({0.55f, 0.68f, 0.8f}, {0.22f, 0.3f, 0.4f}, v);
    const float sheen = std::fabs(std::fmod(u * 0.7f + v + 10.0f, 1.0f) - 0.5f) < 0.06f ? 0.12f : 0.0f;
    return scale(sky, 0.85f + seedTone * 0.2f + sheen);
}

void windows(const std::filesystem::path& root) {
    // One storey's window band: 2.4 m x 1.2 m, two windows with frames, mullions and sills.
    Picture p(256, 128);
    p.paint([](float u, float v, int, int) {
        const float wu = std::fmod(u * 2, 1.0f);
        const int which = static_cast<int>(u * 2);
        const Rgb frame{0.9f, 0.89f, 0.86f};
        const bool inFrame = wu > 0.08f && wu < 0.92f && v > 0.08f && v < 0.9f;
        if (!inFrame) return scale({0.35f, 0.33f, 0.32f}, 0.9f + fbm(u, v, 16, 2, 61) * 0.2f);
        const bool bar = std::fabs(wu - 0.5f) < 0.018f || std::fabs(v - 0.32f) < 0.025f || wu < 0.11f ||
                         wu > 0.89f || v < 0.11f || v > 0.87f;
        if (bar) return frame;
        return pane((wu - 0.1f) / 0.8f, (v - 0.1f) / 0.8f, lattice(which, 0, 2, 62));
    });
    p.write(root, "windows");
}

void glassFacade(const std::filesystem::path& root) {
    // A curtain wall, 3 m square: 2 x 2 tall panes between dark mullions, a floor band.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        if (std::min(toGridLine(u, 2), toGridLine(v, 1)) < 0.012f) return Rgb{0.2f, 0.22f, 0.25f};
        if (std::fabs(v - 0.85f) < 0.05f) return Rgb{0.28f, 0.3f, 0.33f};
        return pane(std::fmod(u * 2, 1.0f), v, lattice(static_cast<int>(u * 2), 0, 2, 71));
    });
    p.write(root, "glass");
}

void roofTiles(const std::filesystem::path& root) {
    // 2 m square: 16 rows of overlapping clay tiles, each row shaded darker at its lower edge.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float rowF = v * 16;
        const int row = static_cast<int>(rowF);
        const float fy = rowF - static_cast<float>(row);
        const float colF = u * 10 + (row % 2 ? 0.5f : 0.0f);
        const float fx = colF - std::floor(colF);
        const float tone = lattice(static_cast<int>(colF) % 10, row, 1 << 16, 81) - 0.5f;
        Rgb c = scale({0.62f, 0.2f, 0.13f}, 0.9f + tone * 0.25f + (fbm(u, v, 32, 3, 82) - 0.5f) * 0.2f);
        c = scale(c, 1.05f - fy * 0.35f);
        if (fx < 0.05f || fx > 0.95f) c = scale(c, 0.6f);
        return c;
    });
    p.write(root, "roof_tiles");
}

void grass(const std::filesystem::path& root) {
    // 4 m square: blades as fine noise over patches of lighter and drier grass.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float patch = fbm(u, v, 4, 3, 91), blade = noise(u, v, 128, 92), mid = fbm(u, v, 32, 2, 93);
        const Rgb lush{0.22f, 0.46f, 0.17f}, dry{0.42f, 0.5f, 0.22f};
        return scale(mix(lush, dry, patch * 0.8f), 0.75f + blade * 0.35f + (mid - 0.5f) * 0.2f);
    });
    p.write(root, "grass");
}

void earth(const std::filesystem::path& root) {
    // 4 m square: packed earth with pebbles.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float n = fbm(u, v, 16, 4, 101), pebble = noise(u, v, 96, 102);
        Rgb c = scale({0.42f, 0.38f, 0.32f}, 0.9f + (n - 0.5f) * 0.3f);
        if (pebble > 0.78f) c = mix(c, {0.55f, 0.53f, 0.5f}, (pebble - 0.78f) * 2.5f);
        return c;
    });
    p.write(root, "earth");
}

void wood(const std::filesystem::path& root) {
    // 2 m square: 10 planks with grain along u and butt joints.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const int plank = static_cast<int>(v * 10);
        const float tone = lattice(plank, 0, 10, 111) - 0.5f;
        const float grain = noise(u * 0.125f, v * 4, 64, 112);
        Rgb c = scale({0.46f, 0.31f, 0.17f}, 0.85f + tone * 0.25f + (grain - 0.5f) * 0.35f);
        if (toGridLine(v, 10) < 0.003f) c = scale(c, 0.5f);
        const float joint = std::fmod(u * 2 + static_cast<float>(plank % 3) * 0.33f, 1.0f);
        if (joint < 0.01f) c = scale(c, 0.55f);
        return c;
    });
    p.write(root, "wood");
}

void sandstone(const std::filesystem::path& root) {
    // The bank's ashlar: 3 m square, 8 courses of long dressed blocks.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        return bond(u, v, 8, 3, 0.05f, {0.8f, 0.7f, 0.5f}, {0.68f, 0.62f, 0.5f}, 0.12f, 121, 0.15f);
    });
    p.write(root, "sandstone");
}

void marble(const std::filesystem::path& root) {
    // 2 m square: 2 x 2 polished slabs with grey veins.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        const float warp = fbm(u, v, 4, 4, 131);
        const float vein = std::fabs(std::sin((u + v + warp * 1.6f) * 3.14159265f * 6));
        Rgb c = scale({0.86f, 0.84f, 0.8f}, 0.97f + (fbm(u, v, 32, 2, 132) - 0.5f) * 0.06f);
        if (vein < 0.08f) c = mix(c, {0.6f, 0.6f, 0.62f}, (0.08f - vein) / 0.08f * 0.6f);
        if (std::min(toGridLine(u, 2), toGridLine(v, 2)) < 0.003f) c = scale(c, 0.8f);
        return c;
    });
    p.write(root, "marble");
}

void castleStone(const std::filesystem::path& root) {
    // 4 m square: 6 courses of large rough grey stones in thick mortar.
    Picture p(256, 256);
    p.paint([](float u, float v, int, int) {
        Rgb c = bond(u, v, 6, 4, 0.09f, {0.52f, 0.52f, 0.5f}, {0.36f, 0.35f, 0.33f}, 0.25f, 141, 0.5f);
        const float moss = fbm(u, v, 8, 3, 142);
        if (moss > 0.62f) c = mix(c, {0.33f, 0.4f, 0.26f}, (moss - 0.62f) * 1.5f);
        return c;
    });
    p.write(root, "castle_stone");
}

} // namespace

void writeTextures(const std::filesystem::path& root) {
    asphalt(root);
    pavement(root);
    paving(root);
    brick(root);
    plaster(root);
    concrete(root);
    windows(root);
    glassFacade(root);
    roofTiles(root);
    grass(root);
    earth(root);
    wood(root);
    sandstone(root);
    marble(root);
    castleStone(root);
}

} // namespace assetgen
