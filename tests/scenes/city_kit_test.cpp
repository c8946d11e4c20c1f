// The city's building blocks: floors leave exactly their stairwells open, walls leave their doors open
// under a lintel, and ramps are solid wedges whose top can be walked.
#include <gtest/gtest.h>

#include <vector>

#include "scenes/CityKit.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using scenes::CityKit;
using scenes::Rect;
using scenes::Surface;

class CityKitTest : public EngineFixture {
  protected:
    // The boxes of every collider under `root`, in world space.
    std::vector<scenes::Box> boxes(Object& root) {
        std::vector<BoxCollider*> found;
        root.getComponentsInChildren<BoxCollider>(found, true);
        std::vector<scenes::Box> out;
        for (BoxCollider* c : found) {
            const Vec3 p = c->transform().position(), h = c->size() * 0.5f;
            out.push_back({p - h, p + h});
        }
        return out;
    }
    static bool inside(const Rect& r, float x, float z) {
        return x > r.min.x && x < r.max.x && z > r.min.y && z < r.max.y;
    }
};

TEST_F(CityKitTest, FloorsCoverTheirAreaExceptTheHoles) {
    const Rect area{{0, 0}, {10, 8}};
    const struct {
        const char* name;
        std::vector<Rect> holes;
        float open; // square metres left open
    } cases[] = {
        {"no hole", {}, 0},
        {"inner hole", {{{2, 2}, {4, 5}}}, 6},
        {"hole on the edge", {{{0, 6}, {3, 8}}}, 6},
        {"two holes", {{{1, 1}, {3, 3}}, {{6, 4}, {9, 7}}}, 13},
        {"hole past the edge", {{{8, -2}, {12, 2}}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CityKit kit(*scene);
        Object& root = kit.group(c.name);
        // The kit takes holes as a braced list; each case passes its own.
        switch (c.holes.size()) {
        case 0:
            kit.addFloor(root, "Floor", area, 3, Surface::Wood);
            break;
        case 1:
            kit.addFloor(root, "Floor", area, 3, Surface::Wood, {c.holes[0]});
            break;
        default:
            kit.addFloor(root, "Floor", area, 3, Surface::Wood, {c.holes[0], c.holes[1]});
        }
        float covered = 0;
        for (const scenes::Box& b : boxes(root)) {
            covered += (b.max.x - b.min.x) * (b.max.z - b.min.z);
            EXPECT_FLOAT_EQ(b.max.y, 3);
            for (const Rect& h : c.holes)
                EXPECT_FALSE(inside(h, (b.min.x + b.max.x) * 0.5f, (b.min.z + b.max.z) * 0.5f));
        }
        EXPECT_NEAR(covered, 80 - c.open, 1e-3f);
    }
}

TEST_F(CityKitTest, WallsLeaveTheirOpeningsUnderALintel) {
    CityKit kit(*scene);
    Object& root = kit.group("Wall");
    // Along z from its far end: distances count from `from`.
    kit.addWall(root, "Wall", {5, 20}, {5, 0}, 1, 0, 6, Surface::Brick, {{4, 7, 2.5f}, {12, 14, 8}});
    float solidAtFloor = 0;
    bool lintel = false;
    for (const scenes::Box& b : boxes(root)) {
        EXPECT_FLOAT_EQ(b.max.x - b.min.x, 1);
        if (b.min.y == 0) {
            solidAtFloor += b.max.z - b.min.z;
            // Nothing stands in the doorways at floor height (z 13..16 and 6..8 from the low end).
            EXPECT_TRUE(b.max.z <= 13 + 1e-4f || b.min.z >= 16 - 1e-4f);
            EXPECT_TRUE(b.max.z <= 6 + 1e-4f || b.min.z >= 8 - 1e-4f);
        } else {
            lintel = true;
            EXPECT_FLOAT_EQ(b.min.y, 2.5f);
            EXPECT_FLOAT_EQ(b.min.z, 13);
            EXPECT_FLOAT_EQ(b.max.z, 16);
        }
    }
    EXPECT_FLOAT_EQ(solidAtFloor, 15);
    EXPECT_TRUE(lintel); // the gate taller than the wall has none
}

TEST_F(CityKitTest, RampsAreSolidWedgesWalkedOnTheirSlope) {
    for (const Vec3 high : {Vec3{10, 5, 0}, Vec3{-10, 5, 0}, Vec3{0, 5, -10}}) {
        CityKit kit(*scene);
        Object& ramp = kit.addRamp(kit.group("Ramps"), "Ramp", {0, 0, 0}, high, 3, Surface::Concrete);
        std::vector<NavTriangle> triangles;
        ramp.getComponent<MeshCollider>()->appendNavTriangles(triangles);
        ASSERT_EQ(triangles.size(), 8u);
        Vec3 centre;
        for (const NavTriangle& t : triangles)
            centre += (t.a + t.b + t.c) * (1.0f / 24);
        int upward = 0;
        for (const NavTriangle& t : triangles) {
            const Vec3 n = cross(t.b - t.a, t.c - t.a);
            EXPECT_GT(dot(n, (t.a + t.b + t.c) * (1.0f / 3) - centre), 0) << "faces out of the wedge";
            EXPECT_EQ(t.area, NavArea::Walkable);
            upward += n.y > 0.5f * n.length();
        }
        EXPECT_EQ(upward, 2); // the two triangles of the slope
    }
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
    CityKit kit(*scene);
    kit.addRamp(kit.group("Steep"), "Steep", {0, 0, 0}, {2, 5, 0}, 3, Surface::Concrete);
    EXPECT_TRUE(log.contains("steeper"));
}

} // namespace
} // namespace gw::test
