/*
 * Turns triangle geometry into a tiled Detour navigation mesh, or fetches an earlier result from
 * disk. `build` checks the settings, derives a key from input and settings, tries the cached file
 * and otherwise runs `buildTiles`. That sets up one read-only `TileJob`, lets workers claim tile
 * numbers from an atomic counter, and has `buildTile` take each tile through the Recast stages to
 * a Detour data block. Each worker writes only the result slots of the tiles it claimed, so they
 * need no lock. The blocks are then added to the mesh on the calling thread, which passes their
 * ownership to Detour.
 */
#include "platform/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Workers.h"

namespace gw {

namespace {

constexpr unsigned short walkablePolygonFlag = 1; // any non-zero flag passes the default query filter
constexpr int maxWorkers = 8;
// At the limit of 14 tile bits, 8 bits remain for polygons: 16384 tiles of at most 256 polygons
// each. Detour keeps the rest of the reference as a salt and refuses fewer than 10 bits for it,
// hence the 22.
constexpr int maxTileBits = 14; // 32-bit refs: tile bits + polygon bits <= 22, polygons need room

// Recast's default context drops its log; this one keeps warnings and errors for the build's owner.
class BuildContext : public rcContext {
  public:
    std::string messages;

  protected:
    // Recast calls this for each message it logs. `buildTile` makes one context per tile, so the
    // string is touched by a single thread and needs no lock.
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_PROGRESS) return;
        if (!messages.empty()) messages += "; ";
        messages.append(message, static_cast<std::size_t>(length));
    }
};

// Recast objects come from its own allocator and must go back through the matching free function;
// these deleters let `unique_ptr` do that on each early return of `buildTile`.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactHeightfieldDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourSetDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct PolyMeshDetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Has three outcomes: `data` set for a built tile, `errors` set for a failed one, and neither for
// a tile with nothing to walk on, which is not a failure.
struct TileResult {
    // There is no destructor to free this: whoever holds the result must pass it to the mesh or
    // call `dtFree`.
    unsigned char* data = nullptr; // Detour tile data (dtAlloc), owned until added
    int size = 0;
    std::string errors;
};

// Everything a worker needs, read-only while tiles build.
struct TileJob {
    const NavGeometry& geometry;
    const NavBuildSettings& settings;
    rcConfig config;                   // per-tile template: bounds are filled in per tile
    float origin[3];                   // mesh origin (geometry minimum)
    float tileWorldSize;               // tile edge in metres
    int tilesX;                        // tiles along x
    std::vector<float> triangleBounds; // minX, minZ, maxX, maxZ per triangle
    std::vector<unsigned char> areas;  // Recast area per triangle (slope already applied)
};

// Compares boxes on the ground plane. The triangle's box is packed as four floats while the tile's
// corners are x, y, z, so z sits at index 1 and 3 in one and at index 2 in the other. Touching
// edges count as overlap.
bool overlaps(const float* triangle, const float* tileMin, const float* tileMax) {
    return triangle[0] <= tileMax[0] && triangle[2] >= tileMin[0] && triangle[1] <= tileMax[2] &&
           triangle[3] >= tileMin[2];
}

// The two vectors are scratch space owned by the calling worker; they are cleared here, and their
// capacity is kept from tile to tile.
TileResult buildTile(const TileJob& job, int tileX, int tileZ, std::vector<int>& tileTriangles,
                     std::vector<unsigned char>& tileAreas) {
    TileResult result;
    BuildContext context;
    rcConfig config = job.config;
    // Each tile is voxelised with a margin of its neighbours' geometry, so that erosion and
    // regions near the edge see what lies beyond it. Without it, agents would be kept a radius
    // away from each tile seam.
    const float border = static_cast<float>(config.borderSize) * config.cs;
    config.bmin[0] = job.origin[0] + static_cast<float>(tileX) * job.tileWorldSize - border;
    config.bmin[2] = job.origin[2] + static_cast<float>(tileZ) * job.tileWorldSize - border;
    config.bmax[0] = job.origin[0] + static_cast<float>(tileX + 1) * job.tileWorldSize + border;
    config.bmax[2] = job.origin[2] + static_cast<float>(tileZ + 1) * job.tileWorldSize + border;

    tileTriangles.clear();
    tileAreas.clear();
    const std::vector<int>& indices = job.geometry.indices();
    for (std::size_t t = 0; t < job.areas.size(); ++t) {
        if (!overlaps(&job.triangleBounds[t * 4], config.bmin, config.bmax)) continue;
        tileTriangles.insert(tileTriangles.end(), {indices[t * 3], indices[t * 3 + 1], indices[t * 3 + 2]});
        tileAreas.push_back(job.areas[t]);
    }
    // No data and no error: the caller passes over this tile silently.
    if (tileAreas.empty()) return result;

    // Moves the result out, so it may only be used in a `return`. The text reads as the stage,
    // then what Recast logged, as in "regions: ...".
    auto fail = [&](const char* stage) {
        result.errors = std::string(stage) + (context.messages.empty() ? "" : ": " + context.messages);
        return std::move(result);
    };
    std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch))
        return fail("heightfield");
    const std::vector<float>& vertices = job.geometry.vertices();
    if (!rcRasterizeTriangles(&context, vertices.data(), static_cast<int>(vertices.size() / 3),
                              tileTriangles.data(), tileAreas.data(), static_cast<int>(tileAreas.size()),
                              *solid, config.walkableClimb))
        return fail("rasterise");
    // The order matters: this pass can make spans walkable, while the next two only take
    // walkability away. Run later, it could bring back ledges and low gaps they had ruled out.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactHeightfieldDeleter> compact(rcAllocCompactHeightfield());
    if (!compact ||
        !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        return fail("compact heightfield");
    // The compact field holds all that later stages need, so the larger one is released early to
    // keep each worker's memory down.
    solid.reset();

    // Closed volumes are hollow to the voxeliser: blank out their insides (floors, the ground under them)
    // but not their top, where a deliberately walkable roof may lie. Before erosion, so agents keep
    // their radius away from them.
    float footprint[3 * 64];
    for (const NavObstacleVolume& volume : job.geometry.volumes()) {
        // The stack buffer holds 64 corners, so the count is clamped to that.
        const int count = std::min<int>(static_cast<int>(volume.footprint.size()), 64);
        for (int i = 0; i < count; ++i) {
            footprint[i * 3] = volume.footprint[i].x;
            footprint[i * 3 + 1] = volume.bottom;
            // The footprint is two-dimensional: its y is the world's z.
            footprint[i * 3 + 2] = volume.footprint[i].y;
        }
        // The range starts one climb below the volume and ends one cell under its top. A volume
        // from 0 to 3 with climb 0.5 and cell height 0.25 blanks floors from -0.5 to 2.75 and
        // leaves the roof at 3.
        rcMarkConvexPolyArea(&context, footprint, count, volume.bottom - job.settings.agentMaxClimb,
                             volume.top - config.ch, RC_NULL_AREA, *compact);
    }
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) return fail("erode");
    // The region builder partitions the area by this distance field, so it has to be built first.
    if (!rcBuildDistanceField(&context, *compact)) return fail("distance field");
    if (!rcBuildRegions(&context, *compact, config.borderSize, config.minRegionArea, config.mergeRegionArea))
        return fail("regions");

    std::unique_ptr<rcContourSet, ContourSetDeleter> contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        return fail("contours");
    // Whatever was walkable has been filtered or eroded away: an empty tile, not a failed one.
    if (contours->nconts == 0) return result;
    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> polygons(rcAllocPolyMesh());
    if (!polygons || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polygons))
        return fail("polygons");
    std::unique_ptr<rcPolyMeshDetail, PolyMeshDetailDeleter> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polygons, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail))
        return fail("detail mesh");
    // `dtCreateNavMeshData` refuses a mesh without polygons, so leaving here keeps such a tile
    // from being reported as an error.
    if (polygons->npolys == 0) return result;
    // Recast leaves flags at 0, which the query filter rejects.
    for (int i = 0; i < polygons->npolys; ++i)
        if (polygons->areas[i] == RC_WALKABLE_AREA) polygons->flags[i] = walkablePolygonFlag;

    // Zeroed first, so that the fields not set below, such as the off-mesh connections and the
    // tile layer, mean none.
    dtNavMeshCreateParams params{};
    params.verts = polygons->verts;
    params.vertCount = polygons->nverts;
    params.polys = polygons->polys;
    params.polyAreas = polygons->areas;
    params.polyFlags = polygons->flags;
    params.polyCount = polygons->npolys;
    params.nvp = polygons->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these in world units, unlike the cell counts of the same names in `config`.
    params.walkableHeight = job.settings.agentHeight;
    params.walkableRadius = job.settings.agentRadius;
    params.walkableClimb = job.settings.agentMaxClimb;
    params.tileX = tileX;
    // Detour's second tile coordinate runs along the world's z axis.
    params.tileY = tileZ;
    // The polygon mesh's bounds no longer include the border, while those in `config` do. Detour
    // needs the bare ones for neighbouring tiles to meet at their edges.
    rcVcopy(params.bmin, polygons->bmin);
    rcVcopy(params.bmax, polygons->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &result.data, &result.size)) return fail("tile data");
    return result;
}

// Returns a string literal, or nullptr when all is in range. The tests are written as `!(x > 0)`
// so that NaN fails them too. `buildTiles` divides by the cell sizes and relies on this check.
const char* settingsError(const NavBuildSettings& s) {
    if (!(s.cellSize > 0) || !(s.cellHeight > 0)) return "cell size and cell height must be above 0";
    if (!(s.agentHeight > 0)) return "agent height must be above 0";
    if (!(s.agentRadius >= 0) || !(s.agentMaxClimb >= 0)) return "agent radius and climb must be 0 or more";
    if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope <= 90)) return "agent slope must be 0..90 degrees";
    if (s.tileSize < 16 || s.tileSize > 1024) return "tile size must be 16..1024 cells";
    return nullptr;
}

// Sixteen digits and the terminator fill the 17 bytes. Zeros pad the front, so 255 becomes
// 00000000000000ff.
std::string hexKey(std::uint64_t key) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(key));
    return text;
}

} // namespace

std::unique_ptr<NavMesh> NavMeshBuilder::build(const NavGeometry& geometry, const std::string& cacheFolder) {
    progress_.store(0, std::memory_order_relaxed);
    fromCache_ = false;
    cachePath_.clear();
    if (const char* error = settingsError(settings_)) {
        Log::error(std::string("nav: bad navigation mesh settings: ") + error);
        return nullptr;
    }
    if (geometry.empty()) {
        Log::error("nav: no geometry to build a navigation mesh from");
        return nullptr;
    }

    const std::uint64_t key = geometry.hash(settings_);
    // A folder that cannot be made only costs the cache: `cachePath_` stays empty and the mesh is
    // built all the same.
    if (!cacheFolder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(cacheFolder, error);
        if (error)
            Log::error("nav: cannot create the cache folder \"" + cacheFolder + "\": " + error.message());
        else
            cachePath_ = cacheFolder + "/navmesh-" + hexKey(key) + ".bin";
    }
    if (!cachePath_.empty()) {
        // A missing, damaged or mismatched file gives nullptr, and the fresh build below is then
        // saved to the same path.
        if (std::unique_ptr<NavMesh> cached = NavMesh::load(cachePath_, key)) {
            fromCache_ = true;
            progress_.store(1, std::memory_order_relaxed);
            return cached;
        }
    }

    std::unique_ptr<NavMesh> mesh = buildTiles(geometry);
    // The result of saving is ignored on purpose: the mesh in memory is usable even if the file
    // could not be written.
    if (mesh && !cachePath_.empty()) mesh->save(cachePath_, key);
    progress_.store(1, std::memory_order_relaxed);
    return mesh;
}

std::unique_ptr<NavMesh> NavMeshBuilder::buildTiles(const NavGeometry& geometry) {
    const NavBuildSettings& s = settings_;
    const Vec3 low = geometry.boundsMin(), high = geometry.boundsMax();
    // The tile count, triangle bounds and areas start empty and are filled in below. All of it
    // must be in place before the workers start, since they read the job without a lock.
    TileJob job{geometry, s,  {}, {low.x, low.y, low.z}, s.cellSize * static_cast<float>(s.tileSize),
                0,        {}, {}};

    rcConfig& config = job.config;
    config.cs = s.cellSize;
    config.ch = s.cellHeight;
    config.walkableSlopeAngle = s.agentMaxSlope;
    // Rounded against the agent, so that the mesh never promises more room than it needs. With
    // cells of 0.25 both ways, height 1.7 becomes 7 cells, climb 0.4 becomes 1 and radius 0.4
    // becomes 2.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    config.maxEdgeLen = static_cast<int>(12 / s.cellSize);
    config.maxSimplificationError = 1.3f;
    // Areas are in cells: isolated regions under 64 are dropped, and those under 400 are merged
    // into a neighbour where possible. With cells of 0.25 that is 4 and 25 square metres.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    // The most corners Detour allows in a polygon.
    config.maxVertsPerPoly = 6;
    config.tileSize = s.tileSize;
    config.borderSize = config.walkableRadius + 3;
    // The grid must match the bounds `buildTile` computes: with 64 cells per tile and a radius of
    // 2, the border is 5 and the grid 74 cells wide.
    config.width = config.height = s.tileSize + config.borderSize * 2;
    config.detailSampleDist = s.cellSize * 6;
    config.detailSampleMaxError = s.cellHeight;
    // Height bounds are the same for all tiles; `buildTile` fills in only x and z.
    config.bmin[1] = low.y;
    config.bmax[1] = high.y + s.agentHeight;

    // Rounded up so the last tile covers the remainder: 100 m in tiles of 16 m gives 7. Geometry
    // with no extent along an axis still gets one.
    const int tilesX = std::max(1, static_cast<int>(std::ceil((high.x - low.x) / job.tileWorldSize)));
    const int tilesZ = std::max(1, static_cast<int>(std::ceil((high.z - low.z) / job.tileWorldSize)));
    job.tilesX = tilesX;
    const int tileCount = tilesX * tilesZ;
    int tileBits = 0;
    // Finds the smallest power of two that holds all tiles: 35 tiles need 6 bits, which leaves 16
    // bits, or 65536 polygons, per tile.
    while ((1 << tileBits) < tileCount)
        ++tileBits;
    if (tileBits > maxTileBits) {
        Log::error("nav: the navigation mesh needs " + std::to_string(tileCount) +
                   " tiles, more than 16384: raise the cell size or the tile size");
        return nullptr;
    }

    // Slope decides walkability per triangle, whichever way the triangle is wound.
    const std::vector<float>& v = geometry.vertices();
    const std::vector<int>& indices = geometry.indices();
    // A unit normal's y is the cosine of the slope. For a limit of 45 degrees this is about 0.707:
    // a 40 degree triangle (0.766) passes, a 50 degree one (0.643) does not.
    const float minUp = std::cos(s.agentMaxSlope * 3.14159265f / 180);
    job.areas.resize(geometry.triangleCount());
    job.triangleBounds.resize(geometry.triangleCount() * 4);
    for (std::size_t t = 0; t < geometry.triangleCount(); ++t) {
        const float* a = &v[indices[t * 3] * 3];
        const float* b = &v[indices[t * 3 + 1] * 3];
        const float* c = &v[indices[t * 3 + 2] * 3];
        const Vec3 normal =
            cross(Vec3{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, Vec3{c[0] - a[0], c[1] - a[1], c[2] - a[2]})
                .normalized();
        const bool walkable = geometry.areas()[t] == NavArea::Walkable && std::fabs(normal.y) > minUp;
        // Unwalkable triangles stay in the job as null area, because they still have to block and
        // cover the ground around them.
        job.areas[t] = walkable ? RC_WALKABLE_AREA : RC_NULL_AREA;
        float* bounds = &job.triangleBounds[t * 4];
        bounds[0] = std::min({a[0], b[0], c[0]});
        bounds[1] = std::min({a[2], b[2], c[2]});
        bounds[2] = std::max({a[0], b[0], c[0]});
        bounds[3] = std::max({a[2], b[2], c[2]});
    }

    // Sized once before the workers start; growing it later would move slots being written.
    std::vector<TileResult> results(static_cast<std::size_t>(tileCount));
    std::atomic<int> nextTile{0}, tilesDone{0};
    auto work = [&] {
        std::vector<int> tileTriangles;
        std::vector<unsigned char> tileAreas;
        for (int tile = nextTile++; tile < tileCount; tile = nextTile++) {
            // Tiles are numbered row by row along x: with 7 tiles per row, tile 9 is x 2, z 1.
            results[tile] = buildTile(job, tile % tilesX, tile / tilesX, tileTriangles, tileAreas);
            // Building tiles is nearly all the work; adding them is the last few percent.
            progress_.store(0.95f * static_cast<float>(++tilesDone) / static_cast<float>(tileCount),
                            std::memory_order_relaxed);
        }
    };
    // `hardware_concurrency` may return 0 when the number is unknown.
    const int hardware = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // More workers than tiles would have nothing to do: 16 hardware threads give 8 workers for 35
    // tiles, but 3 for 3 tiles.
    const int workers = std::clamp(workers_ > 0 ? workers_ : hardware, 1, std::min(maxWorkers, tileCount));
    // The results are read without a lock from here on, so the workers must all have finished when
    // this returns.
    shareOut(workers, work);

    dtNavMesh* detour = dtAllocNavMesh();
    dtNavMeshParams params{};
    rcVcopy(params.orig, job.origin);
    params.tileWidth = params.tileHeight = job.tileWorldSize;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (22 - tileBits);
    if (!detour || dtStatusFailed(detour->init(&params))) {
        Log::error("nav: could not initialise the navigation mesh");
        // Both free functions accept null, which covers a failed allocation here and tiles without
        // data below.
        dtFreeNavMesh(detour);
        for (TileResult& result : results)
            dtFree(result.data);
        return nullptr;
    }
    int failed = 0;
    for (int tile = 0; tile < tileCount; ++tile) {
        TileResult& result = results[tile];
        if (!result.errors.empty()) {
            Log::error("nav: tile " + std::to_string(tile % tilesX) + "," + std::to_string(tile / tilesX) +
                       " failed in " + result.errors);
            ++failed;
        }
        if (!result.data) continue;
        // With this flag the mesh frees the block once it has accepted it; a refused block remains
        // ours to free. Adding also links the tile to neighbours already present, so it is done on
        // one thread, in tile order.
        if (dtStatusFailed(detour->addTile(result.data, result.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            Log::error("nav: could not add tile " + std::to_string(tile % tilesX) + "," +
                       std::to_string(tile / tilesX));
            dtFree(result.data);
            ++failed;
        }
        result.data = nullptr;
    }
    // `detour` belongs to the adopted mesh from here on and must not be freed here.
    std::unique_ptr<NavMesh> mesh = NavMesh::adopt(detour);
    // Returning nullptr also keeps `build` from caching a mesh without polygons.
    if (mesh && mesh->polygonCount() == 0) {
        Log::error("nav: the geometry has no walkable surface for the agent");
        return nullptr;
    }
    // Counts tiles that failed to build or to be added; those that were merely empty are not
    // included.
    if (mesh && failed > 0)
        Log::warning("nav: navigation mesh built with " + std::to_string(failed) + " missing tiles");
    return mesh;
}

} // namespace gw
