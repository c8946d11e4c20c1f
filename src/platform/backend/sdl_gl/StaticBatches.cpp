/*
 * Keeps static geometry in world-space buffers, one set per grid cell, and decides pass by pass
 * which listed items those buffers draw. update() holds a snapshot of each static renderer with a
 * single material, compares later passes with it, sends new or re-shaded pieces through place(),
 * which bakes them on several threads, and rebuilds cells through merge(). Two flags link these
 * steps: rebake asks for new vertices, dirty for new buffers made from the vertices the members
 * already hold. forget() drops members no longer listed, while nearestFirst() and join() turn a
 * choice of pieces into index ranges.
 */
#include "platform/backend/sdl_gl/StaticBatches.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/backend/sdl_gl/GlLighting.h"
#include "platform/backend/sdl_gl/StaticMerge.h"
#include "platform/core/Object.h"
#include "platform/core/Workers.h"
#include "platform/render/Frustum.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw::gl {

namespace {

// True for kinds built at unit size, whose mesh size must come in through the model matrix.
// Triangle meshes and kinds that bake their size have it in their vertices already, so scaling
// them again would apply it twice.
bool scaledPrimitive(PrimitiveKind kind) { return kind != PrimitiveKind::Triangles && !bakesSize(kind); }

// The size is multiplied on the right, so it acts in the piece's own space before its rotation and
// translation.
Mat4 modelOf(const Mat4& localToWorld, const Mesh& mesh) {
    return scaledPrimitive(mesh.kind) ? localToWorld * Mat4::scaling(mesh.size) : localToWorld;
}

// Packs a cell's identity into one integer: x in bits 0 to 19, z in 20 to 39, the layer from 40
// and the size class in bit 48. Negative coordinates wrap within their 20 bits, so x = -1 becomes
// 0xFFFFF and cannot spill into z. Coordinates stay distinct from -524288 to 524287.
std::uint64_t cellKey(int x, int z, int layer, bool large) {
    const auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0xFFFFFu); };
    return u(x) | u(z) << 20 | static_cast<std::uint64_t>(layer) << 40 | (large ? 1ull << 48 : 0);
}

// A material that never set its colour counts as the default Color, so place() and same() see one
// consistent value.
Color colourOf(const Material& material) {
    return material.isSet("_Color", ShaderPropertyType::Color) ? material.getColor("_Color") : Color{};
}

// A height of zero or less means a square tile: width 2 and height 0 give 2 by 2. A width of zero
// stays zero, which placePiece() takes as "not tiled".
Vec2 tileOf(const Material& material) {
    const float w = material.getFloat("_TileWidth"), h = material.getFloat("_TileHeight");
    return {w, h > 0 ? h : w};
}

} // namespace

// Decides whether a piece may live in a cell's buffer. Asked when it is first seen and again in
// later passes, since a material can turn see-through while it is merged. The item's renderer must
// not be null; update() checks that first.
bool StaticBatches::mergeable(const DrawItem& item, const Material& material) const {
    const Renderer* r = item.renderer.get();
    if (r->drawnInFront() || &material.shader() == mirror_ || &material.shader() == particle_) return false;
    if (dynamic_cast<const SkinnedMeshRenderer*>(r)) return false;
    // Blended pieces stay out; the threshold leaves room for rounding in an alpha meant to be 1.
    if (material.isSet("_Color", ShaderPropertyType::Color) && material.getColor("_Color").a < 0.999f)
        return false;
    // A triangle mesh without indices has nothing to merge.
    return r->mesh().kind != PrimitiveKind::Triangles || !r->mesh().indices.empty();
}

// Compares the item with the snapshot taken when the piece was merged. The matrix is compared bit
// by bit, without tolerance, and the mesh by its buffer address and counts rather than its
// contents, which keeps the check cheap enough to run on each merged piece in each pass.
bool StaticBatches::same(const Member& m, const DrawItem& item, const Material& material) const {
    const Renderer* r = item.renderer.get();
    const Mesh& mesh = r->mesh();
    return std::memcmp(m.localToWorld.m, item.localToWorld.m, sizeof m.localToWorld.m) == 0 &&
           m.kind == mesh.kind && m.size == mesh.size && m.vertexData == mesh.vertices.data() &&
           m.vertexCount == mesh.vertices.size() && m.indexCount == mesh.indices.size() &&
           m.material == &material && m.colour == colourOf(material) &&
           m.texture == material.getTexture("_MainTex").get() && m.layer == r->object().layer();
}

// Finds or creates the cell for a piece. A radius over 12 (half of kCellSize) selects the layer's
// single large cell, where x and z are fixed at 0. The result is an index, not a reference,
// because adding a cell can move the others.
int StaticBatches::cellFor(Vec3 at, float radius, int layer) {
    const bool large = radius > kCellSize * 0.5f;
    // floor() rather than a plain cast, so that -5 lands in cell -1 and 50 in cell 2; a cast would
    // fold -5 into cell 0.
    const int x = large ? 0 : static_cast<int>(std::floor(at.x / kCellSize));
    const int z = large ? 0 : static_cast<int>(std::floor(at.z / kCellSize));
    // The size is read before the new cell is appended, so it is the index that cell will get.
    const auto [it, fresh] =
        cellIndex_.try_emplace(cellKey(x, z, layer, large), static_cast<int>(cells_.size()));
    if (fresh) {
        Cell& c = cells_.emplace_back();
        c.x = x;
        c.z = z;
        c.layer = layer;
        c.large = large;
    }
    return it->second;
}

// Occlusion crosses cell borders, so a departure affects the cell itself and its eight neighbours
// on the same layer. A large piece can touch any of them, so when either side is the large cell
// the grid distance is ignored.
void StaticBatches::markAround(const Cell& cell) {
    for (Cell& c : cells_)
        if (c.layer == cell.layer &&
            (c.large || cell.large || (std::abs(c.x - cell.x) <= 1 && std::abs(c.z - cell.z) <= 1)))
            c.rebake = c.dirty = true;
}

// The steps depend on their order: record what the pass lists, compare that with what the cells
// draw, gather the pieces to bake, bake them, and only then merge. The answers merged() gives
// describe the latest call.
void StaticBatches::update(const RenderSystem& system, const RenderPass& pass, std::uint32_t cullingMask,
                           std::uint64_t frame, const PictureLayer& pictureLayer) {
    ++pass_;
    const auto& items = system.drawItems();
    const auto& materials = system.drawMaterials();
    first_ = pass.firstItem;
    // Items start as not merged, so whatever the loop skips is left to be drawn on its own.
    merged_.assign(pass.itemCount, 0);
    std::vector<Member*> arrivals;
    for (std::uint32_t i = pass.firstItem; i < pass.firstItem + pass.itemCount && i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const Renderer* r = item.renderer.get();
        if (!r || !r->isStatic() || item.materialCount != 1) continue;
        const Material& material = *materials[item.firstMaterial];
        // Members are held by pointer in arrivals while this map still grows; an unordered_map
        // keeps its elements in place when it rehashes.
        auto [it, fresh] = members_.try_emplace(r);
        Member& m = it->second;
        // Set for pieces on their own too. Their record is what keeps them out of the cells; once
        // forget() drops it, the piece counts as new when next listed.
        m.seenFrame = frame;
        if (fresh) {
            const Mesh& mesh = r->mesh();
            m.localToWorld = item.localToWorld;
            m.kind = mesh.kind;
            m.size = mesh.size;
            m.vertexData = mesh.vertices.data();
            m.vertexCount = mesh.vertices.size();
            m.indexCount = mesh.indices.size();
            m.material = &material;
            m.colour = colourOf(material);
            m.texture = material.getTexture("_MainTex").get();
            m.picture = pictureLayer(material);
            m.materialRef = materials[item.firstMaterial];
            m.layer = r->object().layer();
            // Its cell stays kOnItsOwn, so later passes take the branch below without testing it
            // again.
            if (!mergeable(item, material)) continue; // on its own from the start
            const Mat4 model = modelOf(item.localToWorld, mesh);
            m.cell = cellFor(model.transformPoint(Vec3::zero()),
                             meshRadius(mesh) * largestScale(item.localToWorld), m.layer);
            cells_[static_cast<std::size_t>(m.cell)].members.push_back(r);
            arrivals.push_back(&m);
        } else if (m.cell == kOnItsOwn) {
            continue;
        } else if (!same(m, item, material) || !mergeable(item, material)) {
            // Moved or changed: drawn on its own from now on.
            Cell& c = cells_[static_cast<std::size_t>(m.cell)];
            // The piece leaves its old cell before that cell is baked again, so neither its
            // triangles nor its box take part.
            std::erase(c.members, r);
            markAround(c);
            m.cell = kOnItsOwn;
            m.drawn = false;
            m.vertices = {};
            m.indices = {};
            continue;
        }
        // Refreshed on each listing, because place() reads the mesh through this pointer later in
        // the same call.
        m.renderer = r;
        m.seenPass = pass_;
        merged_[i - first_] = 1;
    }

    // Pieces the pass no longer lists leave their cells; ones back again return.
    for (Cell& c : cells_) {
        // A camera that does not see the layer lists none of its pieces, so their absence here
        // says nothing about them.
        if (!seenBy(c, cullingMask)) continue;
        for (const Renderer* r : c.members) {
            Member& m = members_.at(r);
            const bool listed = m.seenPass == pass_;
            // Nothing to do when the buffer already agrees with the pass. A piece that left makes
            // its surroundings bake again, since its shade and the faces it hid must go. A piece
            // that returns only has its cell merged again, from the vertices it kept.
            if (listed == m.drawn) continue;
            if (!listed) markAround(c);
            c.dirty = true;
            m.drawn = listed;
        }
    }
    // Must come before place(), which builds occluder boxes from drawn pieces only; otherwise new
    // pieces would not shade one another.
    for (Member* m : arrivals)
        m->drawn = true;
    for (Cell& c : cells_) {
        if (!c.rebake || !seenBy(c, cullingMask)) continue;
        // Adds the remaining pieces of a cell to bake again, provided this pass listed them, as
        // only then is their renderer pointer current. The search keeps a piece from entering
        // twice: two jobs for one Member would let two threads write it at once.
        for (const Renderer* r : c.members) {
            Member& m = members_.at(r);
            if (m.drawn && m.seenPass == pass_ &&
                std::find(arrivals.begin(), arrivals.end(), &m) == arrivals.end())
                arrivals.push_back(&m);
        }
        c.rebake = false;
    }
    // place() marks the cells of its pieces dirty, so the merges follow it. A dirty cell on a
    // layer this pass does not see waits for a pass that does.
    if (!arrivals.empty()) place(arrivals);
    for (Cell& c : cells_)
        if (c.dirty && seenBy(c, cullingMask)) merge(c);
}

// Places and bakes the pieces (all listed by this pass) among every merged piece drawn now.
void StaticBatches::place(const std::vector<Member*>& pieces) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<OccluderBox> boxes;
    // The field covers all drawn pieces, not just those being placed, so that new ones are shaded
    // by what already stands there. Box numbers belong to one field and are reset here; -1 matches
    // no box.
    for (auto& [r, m] : members_) {
        m.box = -1;
        if (m.cell == kOnItsOwn || !m.drawn) continue;
        const std::optional<OccluderBox> box =
            OccluderBox::within(m.kind, m.localToWorld * Mat4::scaling(m.size));
        if (!box) continue;
        m.box = static_cast<int>(boxes.size());
        boxes.push_back(*box);
    }
    const OcclusionField field(std::move(boxes));
    // What each piece is placed from, read here (the pieces' meshes belong to this thread); the baking,
    // nearly all the time, is shared out among worker threads, each piece on its own.
    struct Job {
        Member* member;
        MeshData local;
        bool cube;
        Mat4 model;
        Vec3 meshSize;
        Vec2 tile;
        Vec3 tint;
    };
    std::vector<Job> jobs;
    jobs.reserve(pieces.size());
    // Built once and copied into each cube's job; the size comes in through the model matrix.
    static const MeshData unitCube = buildPrimitive(PrimitiveKind::Cube);
    for (Member* m : pieces) {
        const Mesh& mesh = m->renderer->mesh();
        const bool cube = mesh.kind == PrimitiveKind::Cube;
        const int segments = segmentsFor(mesh, m->localToWorld);
        jobs.push_back({m,
                        cube                                    ? unitCube
                        : mesh.kind == PrimitiveKind::Triangles ? buildTriangleMesh(mesh)
                        : bakesSize(mesh.kind) ? buildPrimitive(mesh.kind, mesh.size, segments)
                                               : buildPrimitive(mesh.kind, Vec3::one(), segments),
                        cube, modelOf(m->localToWorld, mesh),
                        scaledPrimitive(mesh.kind) ? mesh.size : Vec3::one(), tileOf(*m->material),
                        toLinear(colourOf(*m->material))});
        cells_[static_cast<std::size_t>(m->cell)].dirty = true;
    }
    // Workers draw job numbers from this counter, so each job is taken by exactly one of them and
    // writes only its own Member. The field and the jobs are shared by reference and must outlive
    // the workers.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < jobs.size(); k = next++) {
            const Job& job = jobs[k];
            Member& m = *job.member;
            PlacedPiece placed =
                placePiece(job.local, job.cube, job.model, job.meshSize, job.tile, field, m.box);
            m.vertices.clear();
            m.vertices.reserve(placed.vertices.size());
            // Colour and picture layer go into each vertex, so pieces of different materials can
            // share the layered group's draw.
            for (const MeshVertex& v : placed.vertices)
                m.vertices.push_back({v, job.tint, static_cast<float>(m.picture)});
            m.indices = std::move(placed.indices);
            m.casters = std::move(placed.casters);
            m.casterIndices = std::move(placed.casterIndices);
        }
    };
    // One thread more for each 16 pieces, within the core count and kBakeThreads: 40 pieces ask
    // for 40 / 16 + 1 = 3 threads, fewer than 16 for one. The core count may be reported as 0,
    // hence the lower bound of 1.
    shareOut(static_cast<int>(std::min<std::size_t>(
                 {std::max(1u, std::thread::hardware_concurrency()), kBakeThreads, jobs.size() / 16 + 1})),
             work);
    bakeSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rebuilds a cell's buffers from the vertices its members keep, without baking and without
// touching the renderers, so it can run outside the pass that listed them. Pieces left with no
// triangles, such as a cube whose faces are all hidden, are skipped altogether, casters included.
void StaticBatches::merge(Cell& cell) {
    std::vector<const Member*> drawn;
    for (const Renderer* r : cell.members)
        if (const Member& m = members_.at(r); m.drawn && !m.indices.empty()) drawn.push_back(&m);
    // Single-sided first, the layered group first, then by material (by name, so the order is the same
    // every run).
    const auto groupOf = [](const Member* m) { return m->picture >= 0 ? nullptr : m->material; };
    // A stable sort keeps pieces of one group in member order. Equal groups must compare as false
    // for the ordering to be valid, and the address settles two materials of the same name so that
    // their pieces are not interleaved.
    std::stable_sort(drawn.begin(), drawn.end(), [&](const Member* a, const Member* b) {
        const bool ta = a->kind == PrimitiveKind::Triangles, tb = b->kind == PrimitiveKind::Triangles;
        if (ta != tb) return tb;
        const Material *ga = groupOf(a), *gb = groupOf(b);
        if (ga == gb) return false;
        if (!ga || !gb) return !ga;
        const int order = ga->name().compare(gb->name());
        return order != 0 ? order < 0 : ga < gb;
    });
    cell.vertices.clear();
    cell.indices.clear();
    cell.groups.clear();
    cell.pieces.clear();
    cell.casters.clear();
    cell.casterIndices.clear();
    const auto size = [](const auto& v) { return static_cast<std::uint32_t>(v.size()); };
    const auto widen = [](Vec3& lo, Vec3& hi, Vec3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    };
    // Inverted bounds: the first point widened in replaces both ends.
    constexpr Vec3 kNone{1e30f, 1e30f, 1e30f};
    Vec3 lo = kNone, hi = -kNone;
    for (const Member* m : drawn) {
        const bool twoSided = m->kind == PrimitiveKind::Triangles;
        const Material* group = groupOf(m);
        // The pieces are sorted by group, so a change from the previous piece is enough to start a
        // new one. A null material stands for the layered group.
        if (cell.groups.empty() || cell.groups.back().material.get() != group ||
            cell.groups.back().twoSided != twoSided)
            cell.groups.push_back(
                {group ? m->materialRef : nullptr, twoSided, size(cell.indices), 0, size(cell.pieces), 0});
        Piece& piece = cell.pieces.emplace_back();
        ++cell.groups.back().pieceCount;
        piece.firstIndex = size(cell.indices);
        piece.indexCount = size(m->indices);
        piece.firstCaster = size(cell.casterIndices);
        piece.casterCount = size(m->casterIndices);
        // A member's indices count from its own first vertex; adding the buffer's size before its
        // vertices are appended makes them point into the cell.
        const std::uint32_t base = size(cell.vertices), casterBase = size(cell.casters);
        cell.vertices.insert(cell.vertices.end(), m->vertices.begin(), m->vertices.end());
        for (std::uint32_t i : m->indices)
            cell.indices.push_back(base + i);
        cell.casters.insert(cell.casters.end(), m->casters.begin(), m->casters.end());
        for (std::uint32_t i : m->casterIndices)
            cell.casterIndices.push_back(casterBase + i);
        cell.groups.back().indexCount += piece.indexCount;
        Vec3 pieceLo = kNone, pieceHi = -kNone;
        for (const Vec3& p : m->casters)
            widen(pieceLo, pieceHi, p);
        // The sphere goes round the bounding box: a box of 2 by 2 by 1 has a diagonal of 3, hence
        // a radius of 1.5.
        piece.centre = (pieceLo + pieceHi) * 0.5f;
        piece.radius = (pieceHi - pieceLo).length() * 0.5f;
        widen(lo, hi, pieceLo);
        widen(lo, hi, pieceHi);
    }
    cell.centre = drawn.empty() ? Vec3::zero() : (lo + hi) * 0.5f;
    cell.radius = drawn.empty() ? 0 : (hi - lo).length() * 0.5f;
    cell.dirty = false;
    // Raised even when the cell ends up empty, so the GPU copy drops the old triangles as well.
    ++cell.version;
}

// The renderer pointers serve only as keys here and are not followed, so the objects may be gone
// already. Cells that lost a member are merged again at once, from vertices already baked.
void StaticBatches::forget(std::uint64_t frame, std::uint64_t keepFrames) {
    bool any = false;
    for (auto it = members_.begin(); it != members_.end();) {
        // Adding on the left avoids an unsigned underflow in the first frames. With keepFrames
        // 300, a piece last seen in frame 100 is kept through frame 400 and dropped in 401.
        if (it->second.seenFrame + keepFrames >= frame) {
            ++it;
            continue;
        }
        if (it->second.cell != kOnItsOwn) {
            Cell& c = cells_[static_cast<std::size_t>(it->second.cell)];
            std::erase(c.members, it->first);
            c.dirty = true;
            any = true;
        }
        it = members_.erase(it);
    }
    if (!any) return;
    for (Cell& c : cells_)
        if (c.dirty) merge(c);
}

// Sorts by squared distance to the centres, which gives the same order without square roots.
void StaticBatches::nearestFirst(const Cell& cell, std::span<std::uint32_t> pieces, Vec3 eye) {
    const auto distance = [&](std::uint32_t k) { return (cell.pieces[k].centre - eye).sqrLength(); };
    std::sort(pieces.begin(), pieces.end(),
              [&](std::uint32_t a, std::uint32_t b) { return distance(a) < distance(b); });
}

// Pieces of 36 indices starting at 0, 36 and 108 become the ranges (0, 72) and (108, 36). Only a
// piece that directly continues the one before it is joined, so pieces in ascending order give the
// fewest ranges.
void StaticBatches::join(const Cell& cell, std::span<const std::uint32_t> pieces, bool casters,
                         std::vector<IndexRange>& out) {
    const std::size_t start = out.size();
    for (std::uint32_t k : pieces) {
        const Piece& piece = cell.pieces[k];
        const std::uint32_t first = casters ? piece.firstCaster : piece.firstIndex;
        const std::uint32_t count = casters ? piece.casterCount : piece.indexCount;
        // Ranges that were in the list before this call are left alone, as they may belong to
        // another cell or group.
        if (out.size() > start && out.back().first + out.back().count == first)
            out.back().count += count;
        else
            out.push_back({first, count});
    }
}

// Counts the vertices for shading; the casters' bare positions are not included.
std::size_t StaticBatches::vertexCount() const {
    std::size_t n = 0;
    for (const Cell& c : cells_)
        n += c.vertices.size();
    return n;
}

} // namespace gw::gl
