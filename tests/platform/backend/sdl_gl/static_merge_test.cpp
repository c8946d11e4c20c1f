#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/backend/sdl_gl/StaticMerge.h"

namespace gw::gl {
namespace {

Mat4 boxModel(Vec3 min, Vec3 max) { return Mat4::trs((min + max) * 0.5f, Quat::identity(), max - min); }

// The ground, a wall 10 m long standing on it along x, and a second wall meeting the first's east end
// at a right angle (an L in plan).
struct Yard {
    Mat4 ground = boxModel({-20, -1, -20}, {20, 0, 20});
    Mat4 wall = boxModel({-5, 0, -0.2f}, {5, 4, 0.2f});
    Mat4 side = boxModel({5, 0, -0.2f}, {5.4f, 4, 8});
    OcclusionField field{{OccluderBox::of(ground), OccluderBox::of(wall), OccluderBox::of(side)}};
};

TEST(StaticMerge, OcclusionDarkensWhereSurfacesMeetAndNowhereElse) {
    const Yard yard;
    struct Case {
        const char* where;
        Vec3 point, normal;
        int self;
        float low, high;
    } cases[] = {
        {"open ground", {12, 0, -12}, Vec3::up(), 0, 1, 1},
        {"the wall's top", {0, 4, 0}, Vec3::up(), 1, 1, 1},
        {"the wall's face at head height", {0, 3.5f, 0.2f}, Vec3::forward(), 1, 0.97f, 1},
        {"the wall's foot", {0, 0, -0.2f}, Vec3::back(), 1, 0.3f, 0.85f},
        {"the ground at the wall's foot", {0, 0, -0.25f}, Vec3::up(), 0, 0.3f, 0.85f},
        {"the inside corner's foot", {4.98f, 0, 0.21f}, Vec3::forward(), 1, 0.2f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const float ao = yard.field.at(c.point, c.normal, c.self);
        EXPECT_GE(ao, c.low);
        EXPECT_LE(ao, c.high);
    }
    EXPECT_LT(yard.field.at({4.98f, 0, 0.21f}, Vec3::forward(), 1),
              yard.field.at({0, 0, 0.21f}, Vec3::forward(), 1))
        << "a corner is darker than a straight foot";
}

// The wall placed among its neighbours: its underside on the ground and its end against the side wall
// are left out, its faces get a row of vertices near the darkened edges, every triangle still faces out,
// and the bake gives the same vertices every time.
TEST(StaticMerge, APlacedWallDropsItsHiddenFacesAndGradesItsDarkEdges) {
    const Yard yard;
    const MeshData cube = buildPrimitive(PrimitiveKind::Cube);
    const PlacedPiece wall = placePiece(cube, true, yard.wall, {10, 4, 0.4f}, {3, 3}, yard.field, 1);
    ASSERT_FALSE(wall.indices.empty());
    bool row = false;
    float foot = 1, top = 0;
    for (const MeshVertex& v : wall.vertices) {
        EXPECT_GT(v.normal.y, -0.5f) << "the underside lies on the ground";
        EXPECT_LT(v.normal.x, 0.5f) << "the east end lies against the side wall";
        if (std::fabs(v.normal.z) > 0.5f && std::fabs(v.position.y - OcclusionField::kGrade) < 1e-3f)
            row = true;
        if (v.position.y < 1e-3f) foot = std::min(foot, v.occlusion);
        if (v.normal.y > 0.5f) top = std::max(top, v.occlusion);
    }
    EXPECT_TRUE(row) << "a row of vertices just above the foot";
    EXPECT_LT(foot, 0.8f);
    EXPECT_GT(top, 0.97f);
    for (const MeshVertex& v : wall.vertices)
        if (v.normal.y > 0.5f) {
            EXPECT_NEAR(std::fabs(v.position.z), 0.2f, 1e-4f) << "no row across the thin top";
        }
    // Its shadow casters: the box's eight corners and twelve triangles, uncut.
    EXPECT_EQ(wall.casters.size(), 8u);
    EXPECT_EQ(wall.casterIndices.size(), 36u);
    for (const Vec3& p : wall.casters)
        EXPECT_TRUE(OccluderBox::of(yard.wall).holds(p, 1e-4f));
    for (std::size_t i = 0; i + 2 < wall.indices.size(); i += 3) {
        const MeshVertex &a = wall.vertices[wall.indices[i]], &b = wall.vertices[wall.indices[i + 1]],
                         &c = wall.vertices[wall.indices[i + 2]];
        EXPECT_LT(dot(cross(b.position - a.position, c.position - a.position), a.normal), 0)
            << "triangle " << i / 3;
    }
    const PlacedPiece again = placePiece(cube, true, yard.wall, {10, 4, 0.4f}, {3, 3}, yard.field, 1);
    ASSERT_EQ(again.vertices.size(), wall.vertices.size());
    for (std::size_t i = 0; i < wall.vertices.size(); ++i)
        EXPECT_EQ(again.vertices[i].occlusion, wall.vertices[i].occlusion);
}

// A cylinder (a column, the fountain) shades through the box inside it: never beyond its round side,
// and the ground beside its foot darkens; a sphere does not shade.
TEST(StaticMerge, ACylinderShadesThroughTheBoxInsideIt) {
    const Mat4 model = Mat4::trs({0, 1.5f, 0}, Quat::identity(), {2, 3, 2});
    const std::optional<OccluderBox> box = OccluderBox::within(PrimitiveKind::Cylinder, model);
    ASSERT_TRUE(box.has_value());
    EXPECT_TRUE(box->holds({0.69f, 1, 0.69f}));
    for (int k = 0; k < 16; ++k) {
        const float a = static_cast<float>(k) * 0.3927f;
        EXPECT_FALSE(box->holds({1.01f * std::cos(a), 1, 1.01f * std::sin(a)}))
            << "outside its side at " << k;
    }
    EXPECT_FALSE(OccluderBox::within(PrimitiveKind::Sphere, model).has_value());
    const OcclusionField field{{OccluderBox::of(boxModel({-20, -1, -20}, {20, 0, 20})), *box}};
    EXPECT_LT(field.at({1.1f, 0, 0}, Vec3::up(), 0), 0.85f);
    EXPECT_EQ(field.at({6, 0, 0}, Vec3::up(), 0), 1);
}

// A mirrored placement keeps every triangle facing out.
TEST(StaticMerge, AMirroredPieceKeepsItsOutsideOut) {
    const OcclusionField none{{}};
    const MeshData cube = buildPrimitive(PrimitiveKind::Cube);
    const PlacedPiece piece = placePiece(cube, true, Mat4::trs({0, 5, 0}, Quat::identity(), {-2, 1, 1}),
                                         {2, 1, 1}, {0, 0}, none, -1);
    ASSERT_EQ(piece.indices.size(), 36u);
    for (std::size_t i = 0; i + 2 < piece.indices.size(); i += 3) {
        const MeshVertex &a = piece.vertices[piece.indices[i]], &b = piece.vertices[piece.indices[i + 1]],
                         &c = piece.vertices[piece.indices[i + 2]];
        EXPECT_LT(dot(cross(b.position - a.position, c.position - a.position), a.normal), 0);
        EXPECT_EQ(a.occlusion, 1);
    }
}

} // namespace
} // namespace gw::gl
