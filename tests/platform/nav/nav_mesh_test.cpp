/*
 * Builds navigation meshes from small scenes of known size and checks what path queries, the disk
 * cache and the error log say about them. Most tests build buildingScene and probe positions
 * worked out by hand from its numbers: ground at y = 0 out to 30 m, a building from -5 to 5 in x
 * and z and 4 m high, and optionally a roof at 4.1 with a ramp falling from x = 5 to x = 17.
 * Changing the scene therefore shifts the expected values here.
 */
#include <gtest/gtest.h>

#include <DetourNavMeshQuery.h>

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/nav_test_scene.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

std::unique_ptr<NavMesh> build(const NavGeometry& geometry) { return NavMeshBuilder().build(geometry); }

TEST(NavMesh, BuildingIsSolidWhileItsWalkableRoofJoinsTheGroundByTheRamp) {
    const auto mesh = build(test::buildingScene(true));
    ASSERT_TRUE(mesh);
    const Vec3 probe{1, 1, 1};
    // Inside the building, at floor height: nothing.
    EXPECT_FALSE(mesh->nearestPoint({0, 0.2f, 0}, probe));
    EXPECT_FALSE(mesh->nearestPoint({3, 0.2f, -3}, probe));
    // On the roof: the mesh, at roof height.
    const auto roof = mesh->nearestPoint({0, 4.3f, 0}, probe);
    ASSERT_TRUE(roof);
    EXPECT_NEAR(roof->y, 4.1f, 0.25f);

    std::array<Vec3, 64> corners;
    const NavPathResult path = mesh->findPath({-20, 0, -20}, {-2, 4.1f, 2}, corners);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(corners[path.cornerCount - 1].y, 4.1f, 0.25f);
    // The ramp is a strip from x = 5 to 17, within 1.5 m of z = 0. The start is on the opposite
    // side of the building, so a corner in that strip shows the path went round and climbed there.
    bool viaRamp = false;
    for (int i = 0; i < path.cornerCount; ++i)
        viaRamp |= corners[i].x > 5.5f && std::abs(corners[i].z) < 2;
    EXPECT_TRUE(viaRamp) << "the roof is reached only by the ramp";
}

TEST(NavMesh, ObstacleTopIsNotWalkableUnlessMarkedSo) {
    const auto mesh = build(test::buildingScene(false));
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->nearestPoint({0, 4.2f, 0}, {1, 1, 1}));
    EXPECT_FALSE(mesh->nearestPoint({0, 0.2f, 0}, {1, 1, 1}));
    // Around it the ground is whole: a path from one side to the other goes round.
    std::array<Vec3, 64> corners;
    const NavPathResult path = mesh->findPath({-15, 0, 0}, {15, 0, 0}, corners);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // A straight path has two corners, its start and its end. Here that line would cut through the
    // building, so a third corner proves the detour.
    EXPECT_GT(path.cornerCount, 2);
}

TEST(NavMesh, QueriesOffTheMeshAndUnreachableEnds) {
    NavGeometry geometry = test::buildingScene(false);
    // A platform 3 m up with no way onto it.
    geometry.addBox({25, 3, 25}, {3, 0.1f, 3}, Quat::identity(), NavArea::Walkable);
    const auto mesh = build(geometry);
    ASSERT_TRUE(mesh);

    std::array<Vec3, 32> corners;
    EXPECT_EQ(mesh->findPath({100, 0, 100}, {0, 0, 20}, corners).status, NavPathStatus::None);
    EXPECT_EQ(mesh->findPath({0, 0, 20}, {100, 0, 100}, corners).status, NavPathStatus::None);
    EXPECT_FALSE(mesh->nearestPoint({100, 0, 100}));

    // The goal is the platform's top at 3 + 0.1 = 3.1 m. Both ends are on the mesh but not
    // connected, so the path stops on the ground, which the last corner's height shows.
    const NavPathResult partial = mesh->findPath({-20, 0, -20}, {25, 3.1f, 25}, corners);
    EXPECT_EQ(partial.status, NavPathStatus::Partial);
    ASSERT_GT(partial.cornerCount, 0);
    EXPECT_LT(corners[partial.cornerCount - 1].y, 1);

    // A too small buffer holds the first corners of the path.
    std::array<Vec3, 2> two;
    const NavPathResult cut = mesh->findPath({-15, 0, 0}, {15, 0, 0}, two);
    EXPECT_EQ(cut.cornerCount, 2);
}

TEST(NavMesh, RandomPointsLieOnTheMeshAndFollowTheSource) {
    const auto mesh = build(test::buildingScene(true));
    ASSERT_TRUE(mesh);
    // The fixed seed repeats the same sequence on each run, and the lambda captures the engine by
    // reference so that successive calls advance it. The upper bound stays below 1 because a float
    // distribution up to 1 can round to exactly 1.
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> uniform(0, 0.999999f);
    const std::function<float()> random01 = [&] { return uniform(engine); };
    for (int i = 0; i < 50; ++i) {
        const auto point = mesh->randomPoint(random01);
        ASSERT_TRUE(point);
        EXPECT_TRUE(mesh->nearestPoint(*point, {0.1f, 0.3f, 0.1f}));
        // Roof points share the building's x and z, so height tells them apart: the roof is near
        // 4.1, well above the limit of 3.
        const bool insideBuilding = std::abs(point->x) < 5 && std::abs(point->z) < 5 && point->y < 3;
        EXPECT_FALSE(insideBuilding) << point->x << "," << point->y << "," << point->z;
    }
}

// The crowd reads heights under its walkers from heightOver; it must be Detour's own answer to the bit, on
// the flat ground and roof (from its table) and up the ramp, on every tile, and say so when off the polygon.
TEST(NavMesh, HeightOverAPolygonIsDetoursOwnToTheBit) {
    NavBuildSettings settings;
    settings.tileSize = 32; // many tiles: polygons of every tile are looked up
    const auto mesh = NavMeshBuilder(settings).build(test::buildingScene(true));
    ASSERT_TRUE(mesh);
    dtNavMeshQuery* query = mesh->detourQuery();
    const float extent[3] = {0.5f, 0.5f, 0.5f};
    // Returns 0 when no polygon lies within the extents. Detour reports that as success too, so
    // the reference is tested, not the status.
    const auto polygonAt = [&](const float* p) {
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(p, extent, &mesh->detourFilter(), &ref, nearest);
        return ref;
    };
    int over = 0, sloped = 0, beside = 0;
    for (float x = -29.3f; x < 29.5f; x += 0.7f) {
        for (float z = -29.1f; z < 29.5f; z += 0.9f) {
            // On the roof, on the ramp (climbing from x = 22 to 10 along z = 0) or on the ground.
            const bool onRoof = std::abs(x) < 4.8f && std::abs(z) < 4.8f;
            const bool onRamp = x > 5 && x < 17 && std::abs(z) < 1.5f;
            // The ramp falls evenly from 4.1 at x = 5 to 0 at x = 17; at x = 11 this gives 4.1 * 6
            // / 12 = 2.05.
            const float y = onRoof ? 4.1f : onRamp ? 4.1f * (17 - x) / 12 : 0;
            const float point[3] = {x, y, z};
            // This shifted point can land on another polygon. Asking that polygon for the height
            // at the original point exercises the "not over it" answer; where the shift leaves the
            // mesh, the reference is 0 and both calls must refuse it alike.
            const float apart[3] = {x + 2.1f, y, z - 1.3f};
            const dtPolyRef ref = polygonAt(point), other = polygonAt(apart);
            if (ref == 0) continue;
            for (dtPolyRef asked : {ref, other}) {
                // Both start from the same value, so the bit comparison also covers misses:
                // whatever Detour leaves in its output on failure, heightOver must leave too.
                float mine = -7, detours = -7;
                const bool found = mesh->heightOver(asked, point, mine);
                const bool detourFound = dtStatusSucceed(query->getPolyHeight(asked, point, &detours));
                ASSERT_EQ(found, detourFound) << x << "," << z;
                EXPECT_EQ(std::bit_cast<std::uint32_t>(mine), std::bit_cast<std::uint32_t>(detours))
                    << x << "," << z << ": " << mine << " against " << detours;
                over += found;
                beside += !found;
                sloped += found && mine > 0.5f && mine < 3.5f;
            }
        }
    }
    // These minimums keep the test from passing empty: if polygonAt found nothing, the loop would
    // skip each sample without a single check.
    EXPECT_GT(over, 2000);
    EXPECT_GT(sloped, 20) << "points up the ramp";
    EXPECT_GT(beside, 100) << "points beside the polygon asked";
    const float nowhere[3] = {1e9f, 0, 0};
    float untouched = 3;
    EXPECT_FALSE(mesh->heightOver(0, nowhere, untouched));
    EXPECT_EQ(untouched, 3);
}

TEST(NavMesh, WorkerCountDoesNotChangeTheMesh) {
    NavBuildSettings settings;
    settings.tileSize = 32; // many tiles for a small scene
    const NavGeometry geometry = test::buildingScene(true);
    NavMeshBuilder serial(settings), parallel(settings);
    serial.setWorkerCount(1);
    parallel.setWorkerCount(8);
    const auto a = serial.build(geometry);
    const auto b = parallel.build(geometry);
    ASSERT_TRUE(a && b);
    // With only a few tiles the eight workers would have little to share, and equal results would
    // say little about building in parallel.
    EXPECT_GT(a->tileCount(), 16);
    EXPECT_EQ(a->tileCount(), b->tileCount());
    EXPECT_EQ(a->polygonCount(), b->polygonCount());
    EXPECT_EQ(parallel.progress(), 1.0f);
    std::array<Vec3, 64> pathA, pathB;
    const NavPathResult ra = a->findPath({-20, 0, -20}, {-2, 4.1f, 2}, pathA);
    const NavPathResult rb = b->findPath({-20, 0, -20}, {-2, 4.1f, 2}, pathB);
    ASSERT_EQ(ra.status, NavPathStatus::Complete);
    // The counts must agree first, as the loop reads both arrays up to ra.cornerCount. The corners
    // are then compared without a tolerance.
    ASSERT_EQ(ra.cornerCount, rb.cornerCount);
    for (int i = 0; i < ra.cornerCount; ++i)
        EXPECT_EQ(pathA[i], pathB[i]);
}

TEST(NavMeshCache, SecondBuildLoadsAndChangedGeometryRebuilds) {
    const std::string folder = test::freshTempDir("cache");
    NavMeshBuilder builder;
    const auto first = builder.build(test::buildingScene(true), folder);
    ASSERT_TRUE(first);
    EXPECT_FALSE(builder.lastBuildFromCache());
    const std::string firstPath = builder.lastCachePath();
    EXPECT_TRUE(std::filesystem::exists(firstPath));

    const auto second = builder.build(test::buildingScene(true), folder);
    ASSERT_TRUE(second);
    EXPECT_TRUE(builder.lastBuildFromCache());
    EXPECT_EQ(builder.lastCachePath(), firstPath);
    EXPECT_EQ(second->polygonCount(), first->polygonCount());
    std::array<Vec3, 64> corners;
    EXPECT_EQ(second->findPath({-20, 0, -20}, {-2, 4.1f, 2}, corners).status, NavPathStatus::Complete);

    // The building moved: a new key, a new build, and the old spot is walkable now.
    const auto moved = builder.build(test::buildingScene(true, {10, 2, -10}), folder);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(builder.lastBuildFromCache());
    EXPECT_NE(builder.lastCachePath(), firstPath);
    // The building now covers x from 5 to 15 and z from -15 to -5, which leaves open ground at the
    // origin.
    EXPECT_TRUE(moved->nearestPoint({0, 0.2f, 0}, {1, 1, 1}));

    // Other settings are another key too.
    NavBuildSettings wide;
    wide.agentRadius = 0.8f;
    NavMeshBuilder wideBuilder(wide);
    // The folder already holds this scene built with the default settings, so a load here would
    // mean the agent radius is missing from the key.
    ASSERT_TRUE(wideBuilder.build(test::buildingScene(true), folder));
    EXPECT_FALSE(wideBuilder.lastBuildFromCache());
}

TEST(NavMeshCache, DamagedFileIsReportedAndRebuilt) {
    const std::string folder = test::freshTempDir("damaged");
    NavMeshBuilder builder;
    const NavGeometry geometry = test::buildingScene(false);
    ASSERT_TRUE(builder.build(geometry, folder));
    const std::string path = builder.lastCachePath();
    const auto size = std::filesystem::file_size(path);
    // Each pass starts from a whole file, because the rebuild in the pass before has rewritten it.
    // The path is read once: unchanged geometry and settings keep the same key.
    for (const auto keep : {std::uintmax_t{0}, std::uintmax_t{10}, size / 2}) {
        std::filesystem::resize_file(path, keep);
        test::LogCapture log;
        const auto mesh = builder.build(geometry, folder);
        ASSERT_TRUE(mesh) << "truncated to " << keep;
        EXPECT_FALSE(builder.lastBuildFromCache());
        EXPECT_TRUE(log.contains("ignoring the navigation mesh cache")) << keep;
        EXPECT_EQ(std::filesystem::file_size(path), size) << "rewritten whole";
    }
}

TEST(NavMeshBuilder, BadInputIsReportedNotBuilt) {
    struct Case {
        const char* name;
        NavBuildSettings settings;
        const char* message;
    };
    NavBuildSettings zeroCell, steep, tiny;
    zeroCell.cellSize = 0;
    steep.agentMaxSlope = 120;
    tiny.tileSize = 4;
    const Case cases[] = {
        {"zero cell", zeroCell, "cell size"}, {"slope", steep, "slope"}, {"tile", tiny, "tile size"}};
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(NavMeshBuilder(c.settings).build(test::buildingScene(false))) << c.name;
        EXPECT_TRUE(log.contains(c.message)) << c.name;
    }
    test::LogCapture log;
    EXPECT_FALSE(NavMeshBuilder().build(NavGeometry{}));
    EXPECT_TRUE(log.contains("no geometry"));

    // Only walls: nothing to stand on.
    NavGeometry walls;
    // A vertical quad in the plane z = 0, 10 m wide and 5 m high. It is added as walkable, so only
    // its steepness can rule it out.
    const Vec3 wall[] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
    const int quad[] = {0, 1, 2, 0, 2, 3};
    walls.addWalkable(wall, quad);
    EXPECT_FALSE(NavMeshBuilder().build(walls));
    EXPECT_TRUE(log.contains("no walkable surface"));
}

TEST(NavGeometry, BadTrianglesAreSkippedWithAnError) {
    test::LogCapture log;
    NavGeometry geometry;
    const Vec3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
    // (0, 1, 2) is valid, (0, 1, 3) points past the three corners, (2, 1, -1) has a negative
    // index, and the trailing 0, 1 form no triangle. That leftover pair has its own message and is
    // not part of the 2 skipped.
    const int indices[] = {0, 1, 2, 0, 1, 3, 2, 1, -1, 0, 1};
    geometry.addWalkable(corners, indices);
    EXPECT_EQ(geometry.triangleCount(), 1u);
    EXPECT_TRUE(log.contains("skipped 2 triangles"));
    EXPECT_TRUE(log.contains("not a multiple of 3"));
}

TEST(NavGeometry, RotatedObstacleBoxMarksItsTurnedFootprint) {
    NavGeometry geometry;
    test::addGround(geometry, 30);
    // A long wall turned 45 degrees (its length along +x -z): blocked along the turned wall, free
    // across it and where the unturned wall would have stood.
    geometry.addBox({0, 2, 0}, {10, 2, 1}, Quat::euler(0, 45, 0), NavArea::Obstacle);
    const auto mesh = NavMeshBuilder().build(geometry);
    ASSERT_TRUE(mesh);
    // (4, -4) and (-4, 4) lie on the turned centre line, 5.7 m from the middle and within the 10 m
    // half length. (4, 4) is 5.7 m across it, past the 1 m half thickness. (8, -0.5) is inside the
    // unturned footprint but 7.5 / 1.414 = 5.3 m from the turned line.
    EXPECT_FALSE(mesh->nearestPoint({4, 0.2f, -4}, {0.5f, 1, 0.5f}));
    EXPECT_FALSE(mesh->nearestPoint({-4, 0.2f, 4}, {0.5f, 1, 0.5f}));
    EXPECT_TRUE(mesh->nearestPoint({4, 0.2f, 4}, {0.3f, 1, 0.3f}));
    EXPECT_TRUE(mesh->nearestPoint({8, 0.2f, -0.5f}, {0.3f, 1, 0.3f}));
}

} // namespace
} // namespace gw
