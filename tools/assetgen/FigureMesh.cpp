/*
 * Builds flat-shaded, skinned triangle lists out of simple solids. Each solid computes corner
 * points and a rough outward direction, then hands its faces to triangle(), the one place that
 * settles winding, computes the normal and appends to the shared vertex list. Corners can
 * therefore be passed in whichever order is handy, and nothing is indexed: neighbouring faces
 * repeat their corners, three vertices per triangle.
 */
#include "FigureMesh.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

using gw::Vec3;

Skin rigid(int bone) { return {{static_cast<std::uint8_t>(bone), 0, 0, 0}, {1, 0, 0, 0}}; }
// The weights add up to 1 whatever wb is: 0.25 leaves 0.75 for bone a and gives 0.25 to bone b.
// Bone numbers are stored in one byte, so they must stay within 0..255.
Skin blend(int a, int b, float wb) {
    return {{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 0, 0}, {1 - wb, wb, 0, 0}};
}

void Figure::triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward, Rgb color, const Skin& sa, const Skin& sb,
                      const Skin& sc) {
    Vec3 n = gw::cross(b - a, c - a);
    const Skin* skins[3] = {&sa, &sb, &sc};
    Vec3 p[3] = {a, b, c};
    // Either way the stored normal points along outward, while the cross product of the emitted
    // corner order points against it. The skins are swapped with their corners, or a vertex would
    // follow another corner's bones.
    if (gw::dot(n, outward) > 0) {
        std::swap(p[1], p[2]);
        std::swap(skins[1], skins[2]);
    } else {
        n = n * -1.0f;
    }
    const float len = n.length();
    // A triangle without area has no normal to scale. The solids rely on this test: a prism end
    // with both radii 0 becomes a point, and its cap triangles are dropped here.
    if (len < 1e-9f) return;
    n = n * (1.0f / len);
    for (int i = 0; i < 3; ++i)
        vertices.push_back({p[i], n, color, skins[i]->joints, skins[i]->weights});
}

void Figure::prism(Vec3 a, Vec3 b, float rxA, float rzA, float rxB, float rzB, Rgb color, const Skin& skinA,
                   const Skin& skinB, int sides) {
    const Vec3 axis = (b - a).normalized();
    // Cross-section axes: x stays the figure's side, z its front where the segment allows.
    Vec3 side = std::fabs(axis.x) > 0.9f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
    Vec3 front = gw::cross(axis, side).normalized();
    side = gw::cross(front, axis).normalized();
    const auto ring = [&](Vec3 c, float rx, float rz, int i) {
        // The half step turns a flat face, not a corner, towards side: with 4 sides the corners
        // lie at 45, 135, 225 and 315 degrees.
        const float t = 2 * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
        return c + side * (std::cos(t) * rx) + front * (std::sin(t) * rz);
    };
    const Vec3 mid = (a + b) * 0.5f;
    for (int i = 0; i < sides; ++i) {
        const Vec3 a0 = ring(a, rxA, rzA, i), a1 = ring(a, rxA, rzA, i + 1);
        const Vec3 b0 = ring(b, rxB, rzB, i), b1 = ring(b, rxB, rzB, i + 1);
        const Vec3 out = (a0 + a1 + b0 + b1) * 0.25f - mid;
        triangle(a0, a1, b1, out, color, skinA, skinA, skinB);
        triangle(a0, b1, b0, out, color, skinA, skinB, skinB);
        triangle(a, a1, a0, a - b, color, skinA, skinA, skinA);
        triangle(b, b0, b1, b - a, color, skinB, skinB, skinB);
    }
}

void Figure::box(Vec3 centre, Vec3 half, Rgb color, const Skin& skin) {
    const Vec3 axes[3] = {{half.x, 0, 0}, {0, half.y, 0}, {0, 0, half.z}};
    for (int k = 0; k < 3; ++k)
        for (float s : {-1.0f, 1.0f}) {
            const Vec3 n = axes[k] * s, u = axes[(k + 1) % 3], v = axes[(k + 2) % 3];
            const Vec3 c = centre + n;
            triangle(c - u - v, c + u - v, c + u + v, n, color, skin, skin, skin);
            triangle(c - u - v, c + u + v, c - u + v, n, color, skin, skin, skin);
        }
}

void Figure::ellipsoid(Vec3 centre, Vec3 radii, Rgb color, const Skin& skin, int rings, int segments,
                       float cutY) {
    const auto point = [&](int r, int s) {
        const float v = cutY + (1 - cutY) * static_cast<float>(r) / static_cast<float>(rings);
        // Rings are evenly spaced in height, not in angle. The clamp keeps a value rounded just
        // past 1 from turning asin into NaN.
        const float lat = std::asin(std::clamp(v, -1.0f, 1.0f));
        const float lon = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        return centre + Vec3{radii.x * std::cos(lat) * std::cos(lon), radii.y * std::sin(lat),
                             radii.z * std::cos(lat) * std::sin(lon)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const Vec3 p00 = point(r, s), p01 = point(r, s + 1), p10 = point(r + 1, s),
                       p11 = point(r + 1, s + 1);
            const Vec3 out = (p00 + p01 + p10 + p11) * 0.25f - centre;
            triangle(p00, p01, p11, out, color, skin, skin, skin);
            triangle(p00, p11, p10, out, color, skin, skin, skin);
        }
    if (cutY > -1) // the open rim, closed underneath
        for (int s = 0; s < segments; ++s)
            triangle(centre + Vec3{0, radii.y * cutY, 0}, point(0, s), point(0, s + 1), {0, -1, 0}, color,
                     skin, skin, skin);
}

} // namespace assetgen
