/*
 * Gathers walkable surfaces and solid obstacles into one triangle soup for building a navigation
 * mesh. Boxes and collider shapes are first turned into corners and indices, then go the walkable
 * or the obstacle way; both end in `addTriangles`, which appends to the shared vertex, index and
 * area lists. An obstacle also leaves a volume: the convex outline of its vertices seen from
 * above, with its lowest and highest y. `hash` digests the lists in the order they were filled, so
 * the same pieces added in another order give another key.
 */
#include "platform/nav/NavGeometry.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/core/Log.h"

namespace gw {

namespace {

// Andrew's monotone chain; returns the hull counter-clockwise in (x, z).
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
    // Sorted by x, then by z (a Vec2's y here), as the chain needs. It also brings equal points
    // together for `unique`, as when a wall's top and bottom vertices fall on one plan point.
    std::sort(points.begin(), points.end(),
              [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    // Above 0 when o, a, b turn counter-clockwise: (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 1 = 1.
    // The loops below pop the middle point at 0 too, which drops points along a straight edge.
    auto turn = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<Vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (Vec2 p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Back along the other side, from the last point but one, since the last is already in.
    // `lower` keeps the first chain from being popped. Points on one line come out as just their
    // two ends.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the first point again; that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

class Fnv1a {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i)
            value_ = (value_ ^ bytes[i]) * 1099511628211ull;
    }
    // The count goes in first, so that {1, 2} then {3} hashes differently from {1} then {2, 3}.
    template <class T> void add(const std::vector<T>& values) {
        const std::uint64_t count = values.size();
        add(&count, sizeof count);
        add(values.data(), values.size() * sizeof(T));
    }
    void add(float value) { add(&value, sizeof value); }
    std::uint64_t value() const { return value_; }

  private:
    std::uint64_t value_ = 14695981039346656037ull;
};

} // namespace

void NavGeometry::addTriangles(std::span<const Vec3> vertices, std::span<const int> indices, NavArea area) {
    if (indices.size() % 3 != 0)
        Log::error("nav: triangle index count " + std::to_string(indices.size()) +
                   " is not a multiple of 3; the trailing indices are ignored");
    // Indices arrive counted from the caller's own first vertex. With 8 vertices (24 floats)
    // stored already, triangle 0, 4, 6 becomes 8, 12, 14. This must be read before the new
    // vertices go in.
    const int base = static_cast<int>(vertices_.size() / 3);
    const int count = static_cast<int>(vertices.size());
    int skipped = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            ++skipped;
            continue;
        }
        indices_.insert(indices_.end(), {base + a, base + b, base + c});
        areas_.push_back(area);
    }
    if (skipped > 0)
        Log::error("nav: skipped " + std::to_string(skipped) + " triangles with indices outside 0.." +
                   std::to_string(count - 1));
    // Vertices of skipped triangles are stored as well, which keeps the numbering of the others
    // right; they count towards the bounds too.
    for (Vec3 v : vertices) {
        // Read before the insert: the very first vertex sets both bounds, or they would stretch to
        // the origin.
        const bool first = vertices_.empty();
        vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
        boundsMin_ = first ? v
                           : Vec3{std::min(boundsMin_.x, v.x), std::min(boundsMin_.y, v.y),
                                  std::min(boundsMin_.z, v.z)};
        boundsMax_ = first ? v
                           : Vec3{std::max(boundsMax_.x, v.x), std::max(boundsMax_.y, v.y),
                                  std::max(boundsMax_.z, v.z)};
    }
}

void NavGeometry::addWalkable(std::span<const Vec3> vertices, std::span<const int> indices) {
    addTriangles(vertices, indices, NavArea::Walkable);
}

void NavGeometry::addObstacle(std::span<const Vec3> vertices, std::span<const int> indices) {
    if (vertices.empty()) return;
    addTriangles(vertices, indices, NavArea::Obstacle);
    NavObstacleVolume volume{{}, vertices[0].y, vertices[0].y};
    std::vector<Vec2> plan;
    plan.reserve(vertices.size());
    for (Vec3 v : vertices) {
        plan.emplace_back(v.x, v.z);
        volume.bottom = std::min(volume.bottom, v.y);
        volume.top = std::max(volume.top, v.y);
    }
    volume.footprint = convexHull(std::move(plan));
    // The triangles added above stay in the soup even when no volume comes of them.
    if (volume.footprint.size() < 3) {
        Log::warning("nav: an obstacle mesh with no area in plan view marks no volume");
        return;
    }
    volumes_.push_back(std::move(volume));
}

void NavGeometry::addBox(Vec3 center, Vec3 halfExtents, Quat rotation, NavArea area) {
    std::array<Vec3, 8> corners;
    // Corner 5 is binary 101: +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{(i & 1) ? halfExtents.x : -halfExtents.x, (i & 2) ? halfExtents.y : -halfExtents.y,
                         (i & 4) ? halfExtents.z : -halfExtents.z};
        corners[i] = center + rotation * local;
    }
    // Corner i has bit 0 = +x, bit 1 = +y, bit 2 = +z; two triangles per face, outward facing.
    static constexpr std::array<int, 36> faces = {
        0, 4, 6, 0, 6, 2, // -x
        1, 3, 7, 1, 7, 5, // +x
        0, 1, 5, 0, 5, 4, // -y
        2, 6, 7, 2, 7, 3, // +y
        0, 2, 3, 0, 3, 1, // -z
        4, 5, 7, 4, 7, 6, // +z
    };
    if (area == NavArea::Obstacle)
        addObstacle(corners, faces);
    else if (area == NavArea::Walkable)
        addWalkable(corners, faces);
}

void NavGeometry::addShape(std::span<const NavTriangle> triangles) {
    // Each area is gathered on its own, since all obstacle triangles of the shape must share one
    // hull. Corners are not shared between triangles, so the indices simply count up.
    for (NavArea area : {NavArea::Walkable, NavArea::Obstacle}) {
        std::vector<Vec3> corners;
        for (const NavTriangle& t : triangles)
            if (t.area == area) corners.insert(corners.end(), {t.a, t.b, t.c});
        if (corners.empty()) continue;
        std::vector<int> indices(corners.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<int>(i);
        if (area == NavArea::Obstacle)
            addObstacle(corners, indices);
        else
            addWalkable(corners, indices);
    }
}

std::uint64_t NavGeometry::hash(const NavBuildSettings& settings) const {
    Fnv1a h;
    h.add(vertices_);
    h.add(indices_);
    h.add(areas_);
    for (const NavObstacleVolume& volume : volumes_) {
        h.add(volume.footprint);
        h.add(volume.bottom);
        h.add(volume.top);
    }
    for (float value : {settings.agentRadius, settings.agentHeight, settings.agentMaxClimb,
                        settings.agentMaxSlope, settings.cellSize, settings.cellHeight})
        h.add(value);
    // Added as raw bytes, because `add(settings.tileSize)` would convert the int to a float.
    h.add(&settings.tileSize, sizeof settings.tileSize);
    return h.value();
}

} // namespace gw
