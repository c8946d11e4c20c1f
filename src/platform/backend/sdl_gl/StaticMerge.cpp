/*
 * Turns one piece's local mesh into world-space triangles with occlusion baked into the vertices.
 * An OcclusionField is built once from the boxes of solid pieces and sorts them into a grid of
 * buckets in plan; after that it is only read, so several threads can place pieces against it.
 * placePiece() first gathers the boxes close to a part, then casts a few short rays from each
 * vertex against that list. Cubes get special treatment: faces buried in another box are dropped,
 * and dark edges receive an extra row of vertices so the shade stays near them.
 */
#include "platform/backend/sdl_gl/StaticMerge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/math/MathUtil.h"

namespace gw::gl {

namespace {

constexpr int kRays = 8;
constexpr float kDarkened = 0.93f; // an edge this dark or darker gets its own row of vertices
constexpr float kLift = 0.01f;     // rays start this far off the surface

// Eight directions over the hemisphere about +Z, denser towards the pole as light from a sky is.
const std::array<Vec3, kRays>& hemisphere() {
    // Spacing z squared evenly, from 0.9375 (z = 0.97) down to 0.0625 (z = 0.25), weights the
    // directions by their cosine, so at() can take a plain average. Each has length 1 since r
    // completes z. Built on first use, which the language makes safe among threads.
    static const std::array<Vec3, kRays> dirs = [] {
        std::array<Vec3, kRays> d{};
        for (int i = 0; i < kRays; ++i) {
            const float z = std::sqrt(1.0f - (static_cast<float>(i) + 0.5f) / kRays);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const float a = static_cast<float>(i) * 2.39996323f; // the golden angle
            d[static_cast<std::size_t>(i)] = {r * std::cos(a), r * std::sin(a), z};
        }
        return d;
    }();
    return dirs;
}

Vec3 column(const Mat4& m, int c) { return {m.at(0, c), m.at(1, c), m.at(2, c)}; }

// The upper 3x3's inverse transpose, for normals.
struct NormalMatrix {
    Vec3 row[3];
    // Under uneven scaling, normals moved by the model matrix itself would no longer stand square
    // on the surface: with a scale of (2, 1, 1), the normal (1, 1, 0) must turn into (0.5, 1, 0).
    // The matrix has to be invertible.
    explicit NormalMatrix(const Mat4& model) {
        const Mat4 n = model.inverse().transposed();
        for (int r = 0; r < 3; ++r)
            row[r] = {n.at(r, 0), n.at(r, 1), n.at(r, 2)};
    }
    Vec3 operator()(Vec3 v) const {
        const Vec3 n{dot(row[0], v), dot(row[1], v), dot(row[2], v)};
        // A normal too short to normalise falls back to straight up instead of dividing by almost
        // zero.
        return n.sqrLength() > 1e-20f ? n.normalized() : Vec3::up();
    }
};

// Negative when the matrix mirrors, in which case placePiece() reverses the triangles' winding.
float determinant3(const Mat4& m) { return dot(column(m, 0), cross(column(m, 1), column(m, 2))); }

Vec3 lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec2 lerp2(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

} // namespace

// The box is a cube of side 1 about the origin, carried through the model. Each column of the
// matrix is one edge: its direction gives the axis and half its length the half size.
OccluderBox OccluderBox::of(const Mat4& model) {
    OccluderBox b;
    b.centre = model.transformPoint(Vec3::zero());
    for (int k = 0; k < 3; ++k) {
        const Vec3 a = column(model, k);
        const float length = a.length();
        // A column of length zero would divide by zero, so the axis becomes the zero vector.
        b.axis[k] = length > 0 ? a / length : Vec3::zero();
        b.half[k] = 0.5f * length;
    }
    return b;
}

// Gives a box that stays inside the solid, or none for other kinds. A box reaching outside would
// shade and hide surfaces that are in plain view.
std::optional<OccluderBox> OccluderBox::within(PrimitiveKind kind, const Mat4& model) {
    if (kind == PrimitiveKind::Cube) return of(model);
    if (kind != PrimitiveKind::Cylinder) return std::nullopt;
    // The largest square inside a circle has a side of 0.707 times the diameter; for a diameter of
    // 1 its corners lie 0.5 from the axis, just on the rim.
    constexpr float kSquareInCircle = 0.70710678f;
    return of(model * Mat4::scaling({kSquareInCircle, 1, kSquareInCircle}));
}

// Projects the point onto each of the box's axes, so a turned box is tested as simply as an
// upright one. The margin widens it on all sides.
bool OccluderBox::holds(Vec3 p, float margin) const {
    const Vec3 d = p - centre;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(dot(d, axis[k])) > half[k] + margin) return false;
    return true;
}

// Distance along the ray to the box, or -1 for a miss. The ray is cut by each pair of opposite
// faces, and what is left between the latest entry and the earliest exit lies inside. From x = -3
// along +x, a box reaching from -1 to 1 gives entry 2 and exit 4. The direction must have length 1
// for the result to be a distance.
float OccluderBox::entry(Vec3 origin, Vec3 direction) const {
    const Vec3 d = origin - centre;
    // Starting at 0 discards what lies behind the origin; an origin inside the box gives 0, a hit
    // at once.
    float enter = 0, leave = 1e30f;
    for (int k = 0; k < 3; ++k) {
        const float o = dot(d, axis[k]), v = dot(direction, axis[k]);
        // A ray parallel to these faces either runs between them for its whole length or misses;
        // dividing by v would be meaningless.
        if (std::fabs(v) < 1e-9f) {
            if (std::fabs(o) > half[k]) return -1;
            continue;
        }
        float t0 = (-half[k] - o) / v, t1 = (half[k] - o) / v;
        // When the ray runs against the axis it meets the far face first.
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // Grazing the box's surface (a ray leaving a floor it starts on) is no hit.
    return leave - enter > 1e-4f ? enter : -1;
}

OcclusionField::OcclusionField(std::vector<OccluderBox> boxes) : boxes_(std::move(boxes)) {
    // The plan's extent of the boxes that go in buckets.
    float minX = 1e30f, minZ = 1e30f, maxX = -1e30f, maxZ = -1e30f;
    // Plan bounds by box number: low x, low z, high x, high z. They are kept for the second loop,
    // which can fill the buckets only once the grid's size is known.
    std::vector<std::array<float, 4>> extents(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const OccluderBox& b = boxes_[i];
        // Half sizes of the upright box around a turned one. A box with half sides of 1, turned 45
        // degrees about the vertical, reaches 0.707 + 0.707 = 1.41 along x and z.
        float ex = 0, ey = 0, ez = 0;
        for (int k = 0; k < 3; ++k) {
            ex += std::fabs(b.axis[k].x) * b.half[k];
            ey += std::fabs(b.axis[k].y) * b.half[k];
            ez += std::fabs(b.axis[k].z) * b.half[k];
        }
        lows_.push_back(b.centre - Vec3{ex, ey, ez});
        highs_.push_back(b.centre + Vec3{ex, ey, ez});
        extents[i] = {b.centre.x - ex, b.centre.z - ez, b.centre.x + ex, b.centre.z + ez};
        // Wide boxes would fill a great many buckets, so they go in a separate list that near()
        // returns with each query.
        if (2 * std::max(ex, ez) > kLarge) {
            large_.push_back(static_cast<int>(i));
            continue;
        }
        minX = std::min(minX, extents[i][0]);
        minZ = std::min(minZ, extents[i][1]);
        maxX = std::max(maxX, extents[i][2]);
        maxZ = std::max(maxZ, extents[i][3]);
    }
    // Nothing widened the extent, so there are no boxes for the grid; near() then answers with the
    // large ones alone.
    if (minX > maxX) return;
    originX_ = static_cast<int>(std::floor(minX / kBucket));
    originZ_ = static_cast<int>(std::floor(minZ / kBucket));
    // Both end buckets count, hence the 1: columns 3 to 5 make three.
    columns_ = static_cast<int>(std::floor(maxX / kBucket)) - originX_ + 1;
    rows_ = static_cast<int>(std::floor(maxZ / kBucket)) - originZ_ + 1;
    buckets_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        if (std::find(large_.begin(), large_.end(), static_cast<int>(i)) != large_.end()) continue;
        const auto& e = extents[i];
        const int x0 = static_cast<int>(std::floor(e[0] / kBucket)) - originX_,
                  x1 = static_cast<int>(std::floor(e[2] / kBucket)) - originX_,
                  z0 = static_cast<int>(std::floor(e[1] / kBucket)) - originZ_,
                  z1 = static_cast<int>(std::floor(e[3] / kBucket)) - originZ_;
        // A box is listed in each bucket it overlaps, so a query may meet it several times.
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                buckets_[static_cast<std::size_t>(z * columns_ + x)].push_back(static_cast<int>(i));
    }
}

// Replaces `out` with the boxes whose buckets touch a square of half side `reach` about the point,
// seen from above. Height is ignored, so this is a coarse choice that around() narrows down.
void OcclusionField::near(Vec3 p, float reach, std::vector<int>& out) const {
    out.assign(large_.begin(), large_.end());
    if (buckets_.empty()) return;
    // The range is clamped to the grid. A point far outside leaves the first index above the last,
    // and the loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor((p.x - reach) / kBucket)) - originX_),
              x1 = std::min(columns_ - 1, static_cast<int>(std::floor((p.x + reach) / kBucket)) - originX_),
              z0 = std::max(0, static_cast<int>(std::floor((p.z - reach) / kBucket)) - originZ_),
              z1 = std::min(rows_ - 1, static_cast<int>(std::floor((p.z + reach) / kBucket)) - originZ_);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            for (int i : buckets_[static_cast<std::size_t>(z * columns_ + x)])
                out.push_back(i);
    // Sorting brings the repeats together for unique(), and also makes the order independent of
    // the buckets.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Gathers the boxes that a ray from inside the region lo to hi could meet. at() relies on the list
// being complete for its point, so the region has to enclose each point shaded with it.
void OcclusionField::around(Vec3 lo, Vec3 hi, std::vector<int>& out) const {
    const float r = kReach + kLift; // as far as a ray gets from the surface
    const Vec3 reach{r, r, r};
    const Vec3 middle = (lo + hi) * 0.5f;
    // near() takes a square, so the longer half side of the region in plan is used.
    near(middle, r + std::max(hi.x - middle.x, hi.z - middle.z), out);
    lo -= reach;
    hi += reach;
    // The bounds are now compared in all three directions, which drops boxes far above or below.
    std::erase_if(out, [&](int i) {
        const Vec3 &a = lows_[static_cast<std::size_t>(i)], &b = highs_[static_cast<std::size_t>(i)];
        return a.x > hi.x || a.y > hi.y || a.z > hi.z || b.x < lo.x || b.y < lo.y || b.z < lo.z;
    });
}

// For a single point. Callers with many points close together should gather the list once and use
// the version below.
float OcclusionField::at(Vec3 point, Vec3 normal, int self) const {
    std::vector<int> near;
    around(point, point, near);
    return at(point, normal, self, near);
}

// Returns the share of open sky, from 1 in the open down to 0.2. Each ray counts by how near its
// first hit is: one at half of kReach hides 0.5, one beyond it nothing. With two of the eight rays
// blocked right at the surface the result is 1 - 2 / 8 = 0.75.
float OcclusionField::at(Vec3 point, Vec3 normal, int self, const std::vector<int>& near) const {
    const Vec3 n = normal.normalized();
    // Builds two directions across the surface. The helper vector changes for nearly vertical
    // normals, where a cross product with "up" would all but vanish.
    const Vec3 t = cross(std::fabs(n.y) < 0.9f ? Vec3::up() : Vec3::right(), n).normalized();
    const Vec3 b = cross(n, t);
    const Vec3 origin = point + n * kLift;
    float hidden = 0;
    for (const Vec3& h : hemisphere()) {
        const Vec3 dir = t * h.x + b * h.y + n * h.z;
        float nearest = kReach;
        for (int i : near) {
            // A piece's own box would block rays that start on its surface.
            if (i == self) continue;
            const float e = boxes_[static_cast<std::size_t>(i)].entry(origin, dir);
            if (e >= 0 && e < nearest) nearest = e;
        }
        hidden += 1.0f - nearest / kReach;
    }
    return math::clamp(1.0f - hidden / kRays, 0.2f, 1.0f);
}

// Finds one box that holds all the points, or -1. Several boxes that cover them only between them
// do not count.
int OcclusionField::holdingAll(const Vec3* points, int count, int self) const {
    if (count <= 0) return -1;
    std::vector<int> near;
    // A box holding all the points holds the first as well, so the bucket of that one is enough to
    // search.
    this->near(points[0], 0, near);
    for (int i : near) {
        if (i == self) continue;
        const OccluderBox& box = boxes_[static_cast<std::size_t>(i)];
        bool all = true;
        for (int k = 0; k < count && all; ++k)
            all = box.holds(points[k], 0.002f);
        if (all) return i;
    }
    return -1;
}

Vec2 tiledUv(Vec3 localPosition, Vec3 localNormal, Vec3 meshSize, Vec2 tile) {
    // Metres from the piece's corner on the face's own plane; a floor's long side runs along the
    // texture's width. The same layout as the lit vertex shader's.
    const Vec3 p{localPosition.x * meshSize.x + 0.5f * meshSize.x,
                 localPosition.y * meshSize.y + 0.5f * meshSize.y,
                 localPosition.z * meshSize.z + 0.5f * meshSize.z};
    // The strongest component of the normal picks the plane, with ties going to the horizontal
    // one. A floor of 10 by 4 with tiles of 2 by 2 runs from (0, 0) to (5, 2).
    const Vec3 n{std::fabs(localNormal.x), std::fabs(localNormal.y), std::fabs(localNormal.z)};
    Vec2 plane;
    if (n.y >= n.x && n.y >= n.z)
        plane = meshSize.x >= meshSize.z ? Vec2{p.x, p.z} : Vec2{p.z, p.x};
    else if (n.x >= n.z)
        plane = {p.z, -p.y};
    else
        plane = {p.x, -p.y};
    // Both tile sides must be above zero; placePiece() calls this only when they are.
    return {plane.x / tile.x, plane.y / tile.y};
}

// Cubes are rebuilt face by face; other meshes keep their vertices and only gain occlusion. `self`
// is the number of the piece's own box in the field, or -1 when it has none.
PlacedPiece placePiece(const MeshData& local, bool cube, const Mat4& model, Vec3 meshSize, Vec2 tile,
                       const OcclusionField& field, int self) {
    PlacedPiece out;
    const NormalMatrix normalOf(model);
    const bool mirrored = determinant3(model) < 0;
    const bool tiled = tile.x > 0 && tile.y > 0;
    // The boxes that can shade the part being placed (the piece, or the cube's face).
    std::vector<int> near;
    // Fills the list that vertex() and darkened() read, so it must run before either is used for a
    // part.
    const auto nearRegion = [&](const Vec3* points, std::size_t count) {
        Vec3 lo = points[0], hi = points[0];
        for (std::size_t k = 1; k < count; ++k) {
            lo = {std::min(lo.x, points[k].x), std::min(lo.y, points[k].y), std::min(lo.z, points[k].z)};
            hi = {std::max(hi.x, points[k].x), std::max(hi.y, points[k].y), std::max(hi.z, points[k].z)};
        }
        field.around(lo, hi, near);
    };
    auto vertex = [&](Vec3 position, Vec3 normal, Vec2 uv) {
        MeshVertex v;
        v.position = model.transformPoint(position);
        v.normal = normalOf(normal);
        v.uv = tiled ? tiledUv(position, normal, meshSize, tile) : uv;
        v.occlusion = field.at(v.position, v.normal, self, near);
        out.vertices.push_back(v);
        return static_cast<std::uint32_t>(out.vertices.size() - 1);
    };
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        // Mirroring turns triangles inside out; swapping two corners makes them face outwards
        // again.
        if (mirrored) std::swap(b, c);
        out.indices.insert(out.indices.end(), {a, b, c});
    };
    // The casters: each distinct corner once (the shadow map draws both sides, so winding is moot).
    std::vector<std::uint32_t> corner(local.vertices.size());
    std::map<std::tuple<float, float, float>, std::uint32_t> seen;
    // Positions are matched exactly, so corners that differ only in normal or texture coordinates
    // fall together: a cube's 24 vertices become 8 casters. This comes before hidden faces are
    // dropped, so the casters describe the whole shape.
    for (std::size_t i = 0; i < local.vertices.size(); ++i) {
        const Vec3 p = model.transformPoint(local.vertices[i].position);
        const auto [at, fresh] =
            seen.try_emplace({p.x, p.y, p.z}, static_cast<std::uint32_t>(out.casters.size()));
        if (fresh) out.casters.push_back(p);
        corner[i] = at->second;
    }
    for (std::uint32_t i : local.indices)
        out.casterIndices.push_back(corner[i]);
    // The face loop relies on 4 vertices and 6 indices for each of six faces; a mesh laid out
    // otherwise takes the general route. There the vertices are appended in their own order to an
    // empty list, so the local indices remain valid.
    if (!cube || local.vertices.size() != 24 || local.indices.size() != 36) {
        if (!out.casters.empty()) nearRegion(out.casters.data(), out.casters.size());
        for (const MeshVertex& v : local.vertices)
            vertex(v.position, v.normal, v.uv);
        for (std::size_t i = 0; i + 2 < local.indices.size(); i += 3)
            triangle(local.indices[i], local.indices[i + 1], local.indices[i + 2]);
        return out;
    }
    // The cube's faces: four corners a, b, c, d each (a + (b - a) s + (d - a) t), two triangles.
    for (std::uint32_t f = 0; f < 6; ++f) {
        const MeshVertex* q = &local.vertices[4 * f];
        const Vec3 wa = model.transformPoint(q[0].position), wb = model.transformPoint(q[1].position),
                   wc = model.transformPoint(q[2].position), wd = model.transformPoint(q[3].position);
        const Vec3 n = normalOf(q[0].normal);
        // Hidden: just outside each corner (drawn a little in towards the middle) lies inside one box.
        const Vec3 mid = (wa + wb + wc + wd) * 0.25f;
        // Moving inwards and off the face keeps corners that merely touch a neighbour's edge from
        // deciding the test.
        Vec3 outside[4];
        const Vec3 corners[4] = {wa, wb, wc, wd};
        for (int k = 0; k < 4; ++k)
            outside[k] = lerp3(corners[k], mid, 0.02f) + n * 0.02f;
        // A buried face adds neither vertices nor indices, so a cube enclosed on all sides ends
        // with none.
        if (field.holdingAll(outside, 4, self) >= 0) continue;
        const float lengthS = (wb - wa).length(), lengthT = (wd - wa).length();
        // The original winding of the face's first triangle, kept for every cell.
        const bool forward = local.indices[6 * f + 1] == 4 * f + 1;
        nearRegion(corners, 4);
        // Darkened edges: s = 0 (a-d), s = 1 (b-c), t = 0 (a-b), t = 1 (d-c).
        auto darkened = [&](Vec3 from, Vec3 to) {
            // Three samples along the edge, a hair inside the face, stand for the whole of it; one
            // dark enough settles the matter.
            for (float k : {0.2f, 0.5f, 0.8f}) {
                const Vec3 p = lerp3(lerp3(from, to, k), mid, 0.001f);
                if (field.at(p, n, self, near) < kDarkened) return true;
            }
            return false;
        };
        // Cuts across the face as fractions of its sides. With only 0 and 1 the face stays a
        // single quad.
        std::vector<float> s{0, 1}, t{0, 1};
        // Across a short side the corners' shades blend soon enough without a row of their own.
        auto grade = [&](std::vector<float>& cuts, float length, Vec3 low0, Vec3 low1, Vec3 high0,
                         Vec3 high1) {
            if (length < OcclusionField::kGradedSide) return;
            // Turns the fixed width of the shaded strip into a fraction of this side, so the strip
            // is as wide on a long wall as on a short one. With both edges dark, the sorted cuts
            // are 0, g, 1 - g, 1.
            const float g = OcclusionField::kGrade / length;
            if (darkened(low0, low1)) cuts.push_back(g);
            if (darkened(high0, high1)) cuts.push_back(1 - g);
            std::sort(cuts.begin(), cuts.end());
        };
        grade(s, lengthS, wa, wd, wb, wc);
        grade(t, lengthT, wa, wb, wd, wc);
        const auto first = static_cast<std::uint32_t>(out.vertices.size());
        // Vertices go in row by row with s running fastest, which the index sums below depend on.
        // Three cuts in s and two in t give 6 vertices, 2 cells and 4 triangles.
        for (float tv : t)
            for (float sv : s) {
                // Positions are interpolated in the piece's own space, because vertex() applies
                // the model matrix and computes tiled coordinates from local positions.
                const Vec3 position = q[0].position + (q[1].position - q[0].position) * sv +
                                      (q[3].position - q[0].position) * tv;
                const Vec2 uv = lerp2(lerp2(q[0].uv, q[1].uv, sv), lerp2(q[3].uv, q[2].uv, sv), tv);
                vertex(position, q[0].normal, uv);
            }
        const auto columns = static_cast<std::uint32_t>(s.size());
        for (std::uint32_t j = 0; j + 1 < t.size(); ++j)
            for (std::uint32_t i = 0; i + 1 < columns; ++i) {
                const std::uint32_t v00 = first + j * columns + i, v10 = v00 + 1, v01 = v00 + columns,
                                    v11 = v01 + 1;
                // Both triangles of a cell share the diagonal from v00 to v11, and their winding
                // follows the source face; triangle() still reverses it for a mirrored model.
                if (forward) {
                    triangle(v00, v10, v11);
                    triangle(v00, v11, v01);
                } else {
                    triangle(v00, v11, v10);
                    triangle(v00, v01, v11);
                }
            }
    }
    return out;
}

} // namespace gw::gl
