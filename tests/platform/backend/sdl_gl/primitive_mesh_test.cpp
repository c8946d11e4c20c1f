#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/backend/sdl_gl/PrimitiveMesh.h"

namespace gw::gl {
namespace {

struct PrimitiveCase {
    PrimitiveKind kind;
    Vec3 size;
    Vec3 extents; ///< half of what the mesh should span
    int segments = kRoundSegments;
};

// Every triangle is wound so that its outside runs counter-clockwise on screen (the GL front face):
// cross(b - a, c - a) points against its normals. A wrong turn culls that face away.
TEST(PrimitiveMesh, EveryPrimitiveIsClosedOverItsSizeAndWoundOutward) {
    const PrimitiveCase cases[] = {
        {PrimitiveKind::Cube, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Sphere, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Cylinder, {1, 1, 1}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveKind::Plane, {1, 1, 1}, {0.5f, 0, 0.5f}},
        {PrimitiveKind::Quad, {1, 1, 1}, {0.5f, 0.5f, 0}},
        {PrimitiveKind::Capsule, {1, 2, 1}, {0.5f, 1, 0.5f}},
        {PrimitiveKind::Capsule, {0.6f, 3, 0.6f}, {0.3f, 1.5f, 0.3f}},
        {PrimitiveKind::Capsule, {2, 1, 2}, {1, 1, 1}}, // shorter than wide: a sphere of the width
        // Round ones with fewer segments (small pieces of the city) keep their extents and winding.
        {PrimitiveKind::Sphere, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 12},
        {PrimitiveKind::Sphere, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 16},
        {PrimitiveKind::Cylinder, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, 12},
        {PrimitiveKind::Capsule, {0.6f, 3, 0.6f}, {0.3f, 1.5f, 0.3f}, 12},
    };
    for (const PrimitiveCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " with " + std::to_string(c.segments));
        const MeshData m = buildPrimitive(c.kind, c.size, c.segments);
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const MeshVertex& v : m.vertices) {
            EXPECT_NEAR(v.normal.length(), 1.0f, 1e-4f);
            lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
            hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
        }
        EXPECT_NEAR(hi.x, c.extents.x, 1e-3f);
        EXPECT_NEAR(-lo.x, c.extents.x, 1e-3f);
        EXPECT_NEAR(hi.y, c.extents.y, 1e-3f);
        EXPECT_NEAR(-lo.y, c.extents.y, 1e-3f);
        EXPECT_NEAR(hi.z, c.extents.z, 1e-3f);
        EXPECT_NEAR(-lo.z, c.extents.z, 1e-3f);
        int wrong = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                             &c2 = m.vertices[m.indices[i + 2]];
            const Vec3 face = cross(b.position - a.position, c2.position - a.position);
            if (face.sqrLength() < 1e-12f) continue; // the equator seam of a sphere-like capsule
            if (dot(face, a.normal + b.normal + c2.normal) > 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A tree's crown or a column (a few metres across, as the object's scale makes it) is built with a
// fraction of the full detail's triangles; a wide round piece keeps more, and so does a disc.
TEST(PrimitiveMesh, SmallRoundPiecesAreBuiltWithFewerSegments) {
    const auto triangles = [](PrimitiveKind kind, Vec3 size, const Mat4& placed) {
        Mesh mesh = Mesh::primitive(kind, size);
        return buildPrimitive(kind, Vec3::one(), segmentsFor(mesh, placed)).indices.size() / 3;
    };
    const std::size_t full = buildPrimitive(PrimitiveKind::Sphere).indices.size() / 3;
    const std::size_t crown = triangles(PrimitiveKind::Sphere, {3.2f, 3.2f, 3.2f}, Mat4::identity());
    EXPECT_LT(crown * 3, full);
    // The object's scale counts: the same sphere scaled up five times is a wide piece.
    EXPECT_GT(triangles(PrimitiveKind::Sphere, {3.2f, 3.2f, 3.2f}, Mat4::scaling({5, 5, 5})), crown);
    // A column is thin across its axis, however tall.
    const std::size_t column = triangles(PrimitiveKind::Cylinder, {0.8f, 8.5f, 0.8f}, Mat4::identity());
    EXPECT_LT(column, buildPrimitive(PrimitiveKind::Cylinder).indices.size() / 3);
    // A clock's face is a disc: its round edge is what is seen.
    EXPECT_EQ(segmentsFor(Mesh::primitive(PrimitiveKind::Cylinder, {3.2f, 0.12f, 3.2f}), Mat4::identity()),
              kRoundSegments);
    EXPECT_EQ(segmentsFor(PrimitiveKind::Cube, 0.5f, 0.5f), kRoundSegments);
}

TEST(PrimitiveMesh, OnlyTheCapsuleIsBuiltAtItsSize) {
    EXPECT_TRUE(bakesSize(PrimitiveKind::Capsule));
    for (PrimitiveKind k : {PrimitiveKind::Cube, PrimitiveKind::Sphere, PrimitiveKind::Cylinder,
                            PrimitiveKind::Plane, PrimitiveKind::Quad, PrimitiveKind::Triangles})
        EXPECT_FALSE(bakesSize(k));
    EXPECT_TRUE(buildPrimitive(PrimitiveKind::Triangles).indices.empty());
}

TEST(PrimitiveMesh, TriangleMeshesAreFlatShadedByTheirWindingAndSkipBadIndices) {
    Mesh mesh;
    mesh.kind = PrimitiveKind::Triangles;
    // Counter-clockwise seen from above (+Y): its outside faces up.
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}};
    mesh.indices = {0, 1, 2, 0, 1, 9, 3, 3, 3};
    ASSERT_LT(
        dot(cross(mesh.vertices[1] - mesh.vertices[0], mesh.vertices[2] - mesh.vertices[0]), Vec3::up()), 0);
    const MeshData m = buildTriangleMesh(mesh);
    ASSERT_EQ(m.indices.size(), 6u); // the out-of-range triangle is gone, the degenerate one kept
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.vertices[static_cast<std::size_t>(i)].normal.y, 1.0f, 1e-6f);
        EXPECT_EQ(m.vertices[static_cast<std::size_t>(i)].position,
                  mesh.vertices[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(m.vertices[3].normal, Vec3::up());
}

} // namespace
} // namespace gw::gl
