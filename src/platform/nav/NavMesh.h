#pragma once
// A built navigation mesh and the queries the game asks of it. Queries use one internal query object
// and buffers sized once, so they belong to one thread (the main thread) and allocate nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/math/Vector.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace gw {

enum class NavPathStatus {
    None,     // no path: an end is off the mesh
    Complete, // the last corner is the requested end
    Partial,  // the end is unreachable; the path leads as close to it as the mesh allows
};

struct NavPathResult {
    NavPathStatus status = NavPathStatus::None;
    int cornerCount = 0; // corners written, start and end included; 0 when `None`
};

class NavMesh {
  public:
    // Half extents of the box searched around a point for the nearest mesh polygon.
    static constexpr Vec3 defaultSearchExtent{2, 4, 2};
    // Polygons a single path may cross (longer paths come back partial).
    static constexpr int maxPathPolygons = 4096;

    // Takes ownership of an initialised mesh with its tiles added. Returns nullptr (with a log line)
    // when a query object cannot be made for it.
    static std::unique_ptr<NavMesh> adopt(dtNavMesh* mesh);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // The closest point of the mesh within `extent` (half sizes) of `point`.
    std::optional<Vec3> nearestPoint(Vec3 point, Vec3 extent = defaultSearchExtent) const;
    // Corners of the shortest path, written into `corners` (a longer path is cut at its size).
    NavPathResult findPath(Vec3 from, Vec3 to, std::span<Vec3> corners,
                           Vec3 extent = defaultSearchExtent) const;
    // A point on the mesh chosen uniformly by area; `random01` gives numbers in [0, 1).
    std::optional<Vec3> randomPoint(const std::function<float()>& random01) const;

    // Over polygon `ref` (seen from above), `point`'s height on the mesh there, as Detour's getPolyHeight
    // gives it to the bit (on a flat polygon read from a table); false, `height` untouched, elsewhere.
    bool heightOver(unsigned int ref, const float* point, float& height) const;

    int tileCount() const;
    int polygonCount() const;

    // Writes every tile to `path` with the cache key in the header; false with a log line on failure.
    bool save(const std::string& path, std::uint64_t key) const;
    // Reads a file written by `save`; nullptr (with a log line unless missing) when absent,
    // written for another key, or damaged.
    static std::unique_ptr<NavMesh> load(const std::string& path, std::uint64_t key);

    // For the crowd, which drives Detour directly.
    dtNavMesh* detourMesh() const { return mesh_; }
    dtNavMeshQuery* detourQuery() const { return query_; }
    const dtQueryFilter& detourFilter() const { return *filter_; }

  private:
    NavMesh() = default;
    unsigned int nearestPolygon(Vec3 point, Vec3 extent, float* nearest) const;
    void noteFlatPolygons();

    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    std::unique_ptr<unsigned int[]> pathPolygons_; // maxPathPolygons refs, reused by every query
    std::unique_ptr<float[]> pathCorners_;         // 3 floats per corner, same capacity
    // Each polygon's height where all of it (its detail too) lies at one height, NaN where it does not;
    // a tile's polygons from tileFirstPolygon_[its index] on.
    std::vector<float> flatHeights_;
    std::vector<std::size_t> tileFirstPolygon_;
};

} // namespace gw
