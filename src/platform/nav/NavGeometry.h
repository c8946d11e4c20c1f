#pragma once
// What a navigation mesh is built from: a triangle soup where each triangle is either a walkable
// surface or part of a solid obstacle volume, plus the agent and voxel settings.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/Quaternion.h"
#include "platform/math/Vector.h"
#include "platform/physics/Collider.h" // NavArea, NavTriangle: how colliders hand over their surfaces

namespace gw {

struct NavBuildSettings {
    float agentRadius = 0.4f;   ///< metres  [Limit: >= 0]
    float agentHeight = 1.8f;   ///< metres  [Limit: > 0]
    float agentMaxClimb = 0.4f; ///< highest step an agent walks up, metres  [Limit: >= 0]
    float agentMaxSlope = 45;   ///< degrees  [Limit: 0..90]
    float cellSize = 0.3f;      ///< horizontal voxel size, metres  [Limit: > 0]
    float cellHeight = 0.2f;    ///< vertical voxel size, metres  [Limit: > 0]
    int tileSize = 128;         ///< tile edge in cells  [Limit: 16..1024]
    bool operator==(const NavBuildSettings&) const = default;
};

// A solid volume: everything above `bottom` and below `top` inside the convex footprint is unwalkable.
struct NavObstacleVolume {
    std::vector<Vec2> footprint; // convex polygon in (x, z), counter-clockwise
    float bottom = 0;
    float top = 0;
    bool operator==(const NavObstacleVolume&) const = default;
};

class NavGeometry {
  public:
    // A walkable surface (ground, floor, roof, stairs, ramp). `indices` holds three per triangle.
    void addWalkable(std::span<const Vec3> vertices, std::span<const int> indices);
    // A closed mesh bounding a solid volume (a building). Its inside is the convex hull of its
    // vertices in plan view, so give concave buildings as several convex pieces.
    void addObstacle(std::span<const Vec3> vertices, std::span<const int> indices);
    // An oriented box as a walkable block (a step, a platform) or as a solid obstacle.
    void addBox(Vec3 center, Vec3 halfExtents, Quat rotation, NavArea area);
    // The triangles of one shape (a collider): walkable ones as surfaces, obstacle ones as one closed
    // volume; `None` ones are left out.
    void addShape(std::span<const NavTriangle> triangles);

    bool empty() const { return areas_.empty(); }
    std::size_t triangleCount() const { return areas_.size(); }
    const std::vector<float>& vertices() const { return vertices_; } // x, y, z per vertex
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<NavArea>& areas() const { return areas_; }
    const std::vector<NavObstacleVolume>& volumes() const { return volumes_; }
    // Axis-aligned bounds of every vertex (both zero when empty).
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    // Stable 64-bit hash of the geometry and the settings: the cache key.
    std::uint64_t hash(const NavBuildSettings& settings) const;
    // The same triangles, areas and volumes in the same order (a mesh of one serves the other).
    bool operator==(const NavGeometry&) const = default;

  private:
    void addTriangles(std::span<const Vec3> vertices, std::span<const int> indices, NavArea area);

    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::vector<NavArea> areas_;
    std::vector<NavObstacleVolume> volumes_;
    Vec3 boundsMin_, boundsMax_;
};

} // namespace gw
