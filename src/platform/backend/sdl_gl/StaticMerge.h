#pragma once
// The CPU side of merging the city's static pieces (StaticBatches.h): one piece's triangles placed in
// world space, ready to join its cell's buffer, with the ambient occlusion of the pieces round it baked
// into its vertices.
//
// Occlusion: from each vertex, eight fixed rays over the hemisphere round its normal, out to kReach
// metres, against the boxes of the static pieces near it; a ray stopped after t metres darkens the
// vertex by (1 - t / kReach) / 8. A box's faces get an extra row of vertices kGrade metres in from each
// edge along which they are darkened (a wall's foot on the ground, the corner of two walls), so the
// darkening fades within a step of the contact instead of across the whole face; across sides shorter
// than kGradedSide the corners' shades are left to blend on their own. A face lying wholly
// against another box (a building's floor on the ground, two walls back to back) cannot be seen and is
// left out.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/math/Matrix.h"

namespace gw::gl {

// A box in world space: its centre, unit axes and half extents along them.
struct OccluderBox {
    Vec3 centre;
    Vec3 axis[3];
    float half[3] = {0, 0, 0};

    // The unit cube placed by `model` (rotation and scale, no shear).
    static OccluderBox of(const Mat4& model);
    // What shades for a unit primitive placed by `model`: a cube's own box, the box inside a cylinder
    // (round its axis, the square its section holds); none for other shapes.
    static std::optional<OccluderBox> within(PrimitiveKind kind, const Mat4& model);
    // Whether the point lies inside (or within `margin` of) the box.
    bool holds(Vec3 point, float margin = 0) const;
    // Distance along the ray to where it enters the box: 0 from inside, negative when it misses.
    float entry(Vec3 origin, Vec3 direction) const;
};

// Read-only once built: threads may bake with one field at once.
class OcclusionField {
  public:
    static constexpr float kReach = 2.5f;
    static constexpr float kGrade = 0.7f;
    static constexpr float kGradedSide = 2; ///< a face's side at least this long gets the rows

    explicit OcclusionField(std::vector<OccluderBox> boxes);
    // 1 open, towards 0 hidden, at a point on a surface facing `normal`; box `self` (the surface's own,
    // -1: none) is left out.
    float at(Vec3 point, Vec3 normal, int self = -1) const;
    // The same among `near`: the boxes around() gave for a region holding the point.
    float at(Vec3 point, Vec3 normal, int self, const std::vector<int>& near) const;
    // The boxes within reach of the region from `lo` to `hi` (what can shade a point in it).
    void around(Vec3 lo, Vec3 hi, std::vector<int>& out) const;
    // The index of a box other than `self` holding every one of the points, or -1.
    int holdingAll(const Vec3* points, int count, int self) const;

  private:
    static constexpr float kBucket = 4; // metres per side of the grid's buckets
    static constexpr float kLarge = 24; // boxes wider than this are tested for every point
    void near(Vec3 point, float reach, std::vector<int>& out) const;

    std::vector<OccluderBox> boxes_;
    std::vector<Vec3> lows_, highs_; // each box's bounds along the world's axes
    std::vector<int> large_;
    std::vector<std::vector<int>> buckets_;
    int originX_ = 0, originZ_ = 0, columns_ = 0, rows_ = 0;
};

// One piece's triangles in world space: `local` (its mesh as the renderer uploads it) placed by
// `model`; with `tile` > 0, texture coordinates laid out over each face as the lit shader lays a tiled
// material's (metres per repeat across and up, from the piece's corner, `meshSize` being the
// primitive's size); occlusion from `field`, leaving out the piece's own box `self`. `cube`: `local` is
// the unit cube of buildPrimitive, whose faces are cut near their darkened edges and dropped when
// hidden. Its casters are the same triangles
// uncut, as bare positions (corners shared by several faces once), for the sun's shadow map.
struct PlacedPiece {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Vec3> casters;
    std::vector<std::uint32_t> casterIndices;
};
PlacedPiece placePiece(const MeshData& local, bool cube, const Mat4& model, Vec3 meshSize, Vec2 tile,
                       const OcclusionField& field, int self);

// The lit shader's texture coordinates of a tiled material at a point of a primitive (local position
// and normal of the unit mesh, `meshSize` its size).
Vec2 tiledUv(Vec3 localPosition, Vec3 localNormal, Vec3 meshSize, Vec2 tile);

} // namespace gw::gl
