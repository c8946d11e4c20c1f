/*
 * Owns a Detour navigation mesh with one query object, and answers nearest points, paths, random
 * points and heights from them. A mesh enters through `adopt`, which sets up the query, the path
 * buffers and a table of flat polygon heights; `load` rebuilds a mesh from the file `save` wrote
 * and ends there too. Paths go from snapped end points to a row of polygons, then to corners. The
 * query and the path buffers are scratch space written even by const methods, so path searches on
 * one mesh must not overlap.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>

#include <unistd.h>

#include "platform/core/Log.h"

namespace gw {

// The path buffers are plain `unsigned int` arrays handed to Detour as polygon refs.
static_assert(std::is_same_v<dtPolyRef, unsigned int>, "Detour must be built with 32-bit polygon refs");

namespace {

constexpr char fileMagic[4] = {'G', 'W', 'N', 'V'};
constexpr std::uint32_t fileVersion = 1;
// Bounds how far one search can spread. A search that runs out of nodes yields the best path found
// so far, which `findPath` reports as partial.
constexpr int queryNodes = 4096;

// Written and read back as raw bytes, so a changed field or order needs a new `fileVersion`. After
// it comes, for each tile, a 32-bit size and that many bytes.
struct FileHeader {
    char magic[4];
    std::uint32_t version;
    std::uint64_t key;
    dtNavMeshParams params;
    std::int32_t tileCount;
};

// Detour's random point query takes a plain function; this hands it the caller's source.
thread_local const std::function<float()>* currentRandom = nullptr;
// Callable only while `randomPoint` has the pointer set; being per thread, it keeps sources on
// different threads apart.
float callCurrentRandom() { return (*currentRandom)(); }

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

} // namespace

std::unique_ptr<NavMesh> NavMesh::adopt(dtNavMesh* mesh) {
    std::unique_ptr<NavMesh> result(new NavMesh);
    // Ownership passes here, before anything can fail: on the early return below the destructor
    // frees the mesh, so callers must not free it themselves.
    result->mesh_ = mesh;
    result->query_ = dtAllocNavMeshQuery();
    if (!result->query_ || dtStatusFailed(result->query_->init(mesh, queryNodes))) {
        Log::error("nav: could not create a query for the navigation mesh");
        return nullptr;
    }
    result->filter_ = std::make_unique<dtQueryFilter>();
    result->pathPolygons_ = std::make_unique<unsigned int[]>(maxPathPolygons);
    result->pathCorners_ = std::make_unique<float[]>(maxPathPolygons * 3);
    result->noteFlatPolygons();
    return result;
}

// Fills one entry per polygon, tile after tile: its height if it is level throughout, else NaN.
// With 3 polygons in the first tile and 2 in the second, the tiles start at 0 and 3, and polygon 1
// of the second is entry 4. The table describes the tiles as they are now, so it must be filled
// again if they change.
void NavMesh::noteFlatPolygons() {
    // Through a const pointer, since Detour's non-const `getTile` is private.
    const dtNavMesh* mesh = mesh_;
    tileFirstPolygon_.assign(static_cast<std::size_t>(mesh->getMaxTiles()), 0);
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        tileFirstPolygon_[static_cast<std::size_t>(i)] = flatHeights_.size();
        if (!tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            const dtPolyDetail& detail = tile->detailMeshes[p];
            // Every corner and detail vertex is compared with the first corner exactly, without a
            // tolerance, so that the stored height equals what Detour would work out.
            const float y = tile->verts[poly.verts[0] * 3 + 1];
            bool flat = poly.getType() == DT_POLYTYPE_GROUND;
            for (int v = 1; v < poly.vertCount; ++v)
                flat &= tile->verts[poly.verts[v] * 3 + 1] == y;
            for (unsigned v = 0; v < detail.vertCount; ++v)
                flat &= tile->detailVerts[(detail.vertBase + v) * 3 + 1] == y;
            // Detour interpolates a height as y plus a zero, which leaves any y but -0 as it is.
            flat &= !(y == 0 && std::signbit(y));
            flatHeights_.push_back(flat ? y : NAN);
        }
    }
}

// Height of the polygon at `point`, whose own y plays no part in the test. False when the ref is
// stale, the polygon is an off-mesh link, or the point is not finite or lies outside the outline.
bool NavMesh::heightOver(dtPolyRef ref, const float* point, float& height) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND || !dtVisfinite(point))
        return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    if (!dtPointInPolygon(point, verts, poly->vertCount)) return false;
    // The ref was checked above, so its tile and polygon numbers are within the table.
    const float flat =
        flatHeights_[tileFirstPolygon_[mesh_->decodePolyIdTile(ref)] + mesh_->decodePolyIdPoly(ref)];
    // NaN means the surface is not level, which leaves the slower lookup in the detail mesh.
    if (!std::isnan(flat)) {
        height = flat;
        return true;
    }
    return dtStatusSucceed(query_->getPolyHeight(ref, point, &height));
}

// Also runs for a mesh whose `adopt` failed; Detour's free functions accept null.
NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// `extent` holds half sizes. On 0, `nearest` must not be read.
unsigned int NavMesh::nearestPolygon(Vec3 point, Vec3 extent, float* nearest) const {
    const float center[3] = {point.x, point.y, point.z};
    const float half[3] = {extent.x, extent.y, extent.z};
    dtPolyRef ref = 0;
    // A SUCCESS with ref 0 means nothing was found in the box.
    if (dtStatusFailed(query_->findNearestPoly(center, half, filter_.get(), &ref, nearest))) return 0;
    return ref;
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 point, Vec3 extent) const {
    float nearest[3];
    if (nearestPolygon(point, extent, nearest) == 0) return std::nullopt;
    // Detour takes any polygon whose bounds touch the box; its closest point may lie outside it.
    const Vec3 found = toVec(nearest), offset = found - point;
    // Allows for rounding when the point lies right on the box's side. With an extent of 2, a
    // point found 2.5 away is refused, one 2.0005 away is kept.
    constexpr float slack = 1e-3f;
    if (std::fabs(offset.x) > extent.x + slack || std::fabs(offset.y) > extent.y + slack ||
        std::fabs(offset.z) > extent.z + slack)
        return std::nullopt;
    return found;
}

NavPathResult NavMesh::findPath(Vec3 from, Vec3 to, std::span<Vec3> corners, Vec3 extent) const {
    float start[3], end[3];
    const dtPolyRef startRef = nearestPolygon(from, extent, start);
    const dtPolyRef endRef = nearestPolygon(to, extent, end);
    if (startRef == 0 || endRef == 0 || corners.empty()) return {};
    int polygonCount = 0;
    const dtStatus status = query_->findPath(startRef, endRef, start, end, filter_.get(), pathPolygons_.get(),
                                             &polygonCount, maxPathPolygons);
    if (dtStatusFailed(status) || polygonCount == 0) return {};
    const dtPolyRef lastRef = pathPolygons_[polygonCount - 1];
    // A partial path ends on the polygon nearest the goal; aim its last corner at the closest point there.
    float goal[3] = {end[0], end[1], end[2]};
    if (lastRef != endRef) query_->closestPointOnPoly(lastRef, end, goal, nullptr);
    int cornerCount = 0;
    // Bounded by the caller's span and by `pathCorners_`, which holds three floats for each of
    // `maxPathPolygons` corners. A path with more corners is cut to its first ones.
    const int capacity = std::min<int>(static_cast<int>(corners.size()), maxPathPolygons);
    if (dtStatusFailed(query_->findStraightPath(start, goal, pathPolygons_.get(), polygonCount,
                                                pathCorners_.get(), nullptr, nullptr, &cornerCount,
                                                capacity)))
        return {};
    for (int i = 0; i < cornerCount; ++i)
        corners[i] = toVec(&pathCorners_[i * 3]);
    // The last polygon also differs from the goal's when the route was longer than
    // `maxPathPolygons` and got cut, so that counts as partial too.
    const bool partial = lastRef != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    return {partial ? NavPathStatus::Partial : NavPathStatus::Complete, cornerCount};
}

std::optional<Vec3> NavMesh::randomPoint(const std::function<float()>& random01) const {
    currentRandom = &random01;
    dtPolyRef ref = 0;
    float point[3];
    const dtStatus status = query_->findRandomPoint(filter_.get(), callCurrentRandom, &ref, point);
    currentRandom = nullptr;
    if (dtStatusFailed(status) || ref == 0) return std::nullopt;
    return toVec(point);
}

// Slots without a header are free. `save` skips them by the same test, so the count in its header
// matches the tiles that follow.
int NavMesh::tileCount() const {
    const dtNavMesh* mesh = mesh_;
    int count = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile->header) ++count;
    return count;
}

int NavMesh::polygonCount() const {
    const dtNavMesh* mesh = mesh_;
    int count = 0;
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile->header) count += tile->header->polyCount;
    return count;
}

bool NavMesh::save(const std::string& path, std::uint64_t key) const {
    const dtNavMesh* mesh = mesh_;
    FileHeader header{};
    std::memcpy(header.magic, fileMagic, sizeof fileMagic);
    header.version = fileVersion;
    header.key = key;
    header.params = *mesh->getParams();
    header.tileCount = tileCount();
    // Written beside the target and renamed, so a reader never sees half a file; named by the process,
    // as games running side by side share the machine's cache and may write the same mesh at once.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    {
        // The enclosing block closes the stream, and so flushes it, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        for (int i = 0; i < mesh->getMaxTiles(); ++i) {
            const dtMeshTile* tile = mesh->getTile(i);
            if (!tile->header) continue;
            const std::int32_t size = tile->dataSize;
            out.write(reinterpret_cast<const char*>(&size), sizeof size);
            out.write(reinterpret_cast<const char*>(tile->data), size);
        }
        if (!out) {
            Log::error("nav: could not write the navigation mesh cache \"" + temporary + "\"");
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        Log::error("nav: could not write the navigation mesh cache \"" + path + "\": " + error.message());
        // The message is built first, because this call overwrites `error`.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::unique_ptr<NavMesh> NavMesh::load(const std::string& path, std::uint64_t key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    // Returns null itself, so each check can warn and leave in one statement. A missing file gives
    // null without a warning.
    auto damaged = [&path](const char* why) {
        Log::warning("nav: ignoring the navigation mesh cache \"" + path + "\": " + why);
        return nullptr;
    };
    FileHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return damaged("truncated header");
    // Comes before the other fields are looked at, as they mean something only in this layout.
    if (std::memcmp(header.magic, fileMagic, sizeof fileMagic) != 0 || header.version != fileVersion)
        return damaged("not a cache file of this version");
    if (header.key != key) return damaged("written for other geometry");
    if (header.tileCount < 0 || header.tileCount > header.params.maxTiles) return damaged("bad tile count");

    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&header.params))) {
        // Null is fine here, so this covers a failed allocation as well as a failed init.
        dtFreeNavMesh(mesh);
        return damaged("bad mesh parameters");
    }
    // Tiles take whatever slots the mesh hands out, so polygon refs kept from before saving may
    // not match.
    for (int i = 0; i < header.tileCount; ++i) {
        std::int32_t size = 0;
        // A damaged size is refused before it is allocated; the limit is 256 * 1,048,576 =
        // 268,435,456 bytes.
        if (!in.read(reinterpret_cast<char*>(&size), sizeof size) || size <= 0 || size > (256 << 20)) {
            dtFreeNavMesh(mesh);
            return damaged("bad tile size");
        }
        // Must come from `dtAlloc`, since `DT_TILE_FREE_DATA` lets the mesh release it with
        // `dtFree`. The mesh owns the block only once `addTile` succeeds; until then it is freed
        // here.
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!in.read(reinterpret_cast<char*>(data), size) ||
            dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            dtFreeNavMesh(mesh);
            return damaged("bad tile data");
        }
    }
    return adopt(mesh);
}

} // namespace gw
