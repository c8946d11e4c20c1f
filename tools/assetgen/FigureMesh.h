#pragma once
// Flat-shaded, vertex-coloured, skinned low-poly shapes for the generator's models (the people, their
// weapons, the arms in view): triangles turned to face outwards, tapered prisms, boxes and ellipsoids.
#include <array>
#include <cstdint>
#include <vector>

#include "GltfWriter.h"

namespace assetgen {

constexpr float kPi = 3.14159265358979f;

using Rgb = std::array<std::uint8_t, 4>;
constexpr Rgb rgb(int r, int g, int b) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

// Which bones a vertex follows, and how much.
struct Skin {
    std::array<std::uint8_t, 4> joints{0, 0, 0, 0};
    std::array<float, 4> weights{1, 0, 0, 0};
};
Skin rigid(int bone);
Skin blend(int a, int b, float wb);

class Figure {
  public:
    std::vector<GltfVertex> vertices;

    // A flat-shaded triangle, turned so its front (as the renderer draws fronts) faces `outward`.
    void triangle(gw::Vec3 a, gw::Vec3 b, gw::Vec3 c, gw::Vec3 outward, Rgb color, const Skin& sa,
                  const Skin& sb, const Skin& sc);
    // A tapered prism along the segment from `a` to `b` with elliptic ends (x and z radii), capped.
    // Along z the first radius is the width (x) and the second the height (y).
    void prism(gw::Vec3 a, gw::Vec3 b, float rxA, float rzA, float rxB, float rzB, Rgb color,
               const Skin& skinA, const Skin& skinB, int sides = 10);
    void box(gw::Vec3 centre, gw::Vec3 half, Rgb color, const Skin& skin);
    // An ellipsoid, or its part above `cutY` (in -1..1 of its height) for caps and helmets.
    void ellipsoid(gw::Vec3 centre, gw::Vec3 radii, Rgb color, const Skin& skin, int rings = 6,
                   int segments = 10, float cutY = -1);
};

} // namespace assetgen
