#pragma once
// The city's static pieces merged for drawing. Renderers marked static (Renderer::isStatic) with one
// solid material are gathered, as the passes first list them, into cells of a square grid per layer
// (pieces wider than a cell in one cell of their layer's own); each cell's pieces become one buffer of
// triangles in world space (StaticMerge.h: occlusion baked in), grouped by whether they are drawn from
// both sides and by material, where materials whose pictures lie in one array texture (their layer and
// colour carried by each vertex) share a group. Each piece keeps its own stretch of its group's
// triangles and its bounds, so a pass draws only the pieces in view: one draw per group, of the
// stretches in view (neighbours joined into one). The sun's shadow map draws a cell's pieces from a
// buffer of their bare positions (no occlusion rows, texture coordinates or normals), again only those
// inside the cascade.
//
// A cell follows its pieces, pass by pass: a piece missing from a pass whose camera sees its layer
// (destroyed, disabled, on an inactive object) leaves the cell's buffer until it is back; a piece that
// moved, changed its mesh, its material or that material's colour or picture, or became see-through
// leaves for good and is drawn on its own.
// When pieces leave, the cell and the ones round it are merged again with the occlusion and hidden faces
// of the pieces that are left. What no pass has listed for a few seconds is forgotten.
#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl_gl/PrimitiveMesh.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"

namespace gw::gl {

// A merged vertex: the surface's, with the linear colour of its material and the layer of its picture in
// the array texture (-1: the group's material gives both).
struct MergedVertex {
    MeshVertex surface;
    Vec3 tint{1, 1, 1};
    float picture = -1;
};

class StaticBatches {
  public:
    static constexpr float kCellSize = 24; // metres

    struct Group {
        MaterialPtr material; ///< null: the layered group (colours and pictures in the vertices)
        bool twoSided = false;
        std::uint32_t firstIndex = 0, indexCount = 0;
        std::uint32_t firstPiece = 0, pieceCount = 0; ///< its pieces in Cell::pieces
    };
    // One merged piece: its bounds and its stretches of the cell's triangles and of its casters'.
    struct Piece {
        Vec3 centre;
        float radius = 0;
        std::uint32_t firstIndex = 0, indexCount = 0;
        std::uint32_t firstCaster = 0, casterCount = 0;
    };
    // A stretch of a cell's indices (first index and count).
    struct IndexRange {
        std::uint32_t first = 0, count = 0;
    };
    struct Cell {
        int x = 0, z = 0, layer = 0;
        bool large = false; ///< holds the layer's pieces wider than a cell
        std::vector<const Renderer*> members;
        std::vector<MergedVertex> vertices; ///< world space
        std::vector<std::uint32_t> indices; ///< the groups' triangles one after another
        std::vector<Group> groups;          ///< empty: nothing to draw
        std::vector<Piece> pieces;          ///< group by group, in the order of the indices
        std::vector<Vec3> casters;          ///< the pieces' bare positions, for the shadow map
        std::vector<std::uint32_t> casterIndices;
        Vec3 centre;
        float radius = 0;
        std::uint64_t version = 0; ///< counts the merges, so the GPU copy knows when to follow
        bool dirty = false, rebake = false;
    };

    // The shaders whose materials are never merged (mirrors, glows).
    StaticBatches(const Shader* mirror, const Shader* particle) : mirror_(mirror), particle_(particle) {}

    // The layer of a material's picture in the array texture, or -1 when it has none there (then the
    // material draws its own group).
    using PictureLayer = std::function<int(const Material&)>;

    // Sorts the pass's items into merged and single ones and brings the cells of the layers in
    // `cullingMask` up to date. `frame` counts the window's frames.
    void update(const RenderSystem& system, const RenderPass& pass, std::uint32_t cullingMask,
                std::uint64_t frame, const PictureLayer& pictureLayer);
    // Whether the pass's item (an index into RenderSystem::drawItems()) is drawn by its cell.
    bool merged(std::uint32_t item) const {
        return item >= first_ && item - first_ < merged_.size() && merged_[item - first_] != 0;
    }
    const std::vector<Cell>& cells() const { return cells_; }
    static bool seenBy(const Cell& cell, std::uint32_t cullingMask) {
        return (cullingMask >> cell.layer & 1u) != 0;
    }
    // Appends the cell's pieces among [from, to) for which `visible(centre, radius)` holds.
    template <class Visible>
    static void visiblePieces(const Cell& cell, std::uint32_t from, std::uint32_t to, Visible&& visible,
                              std::vector<std::uint32_t>& out) {
        for (std::uint32_t k = from; k < to; ++k)
            if (visible(cell.pieces[k].centre, cell.pieces[k].radius)) out.push_back(k);
    }
    // Orders the pieces nearest `eye` first (what is hidden behind them then costs the rasterizer little).
    static void nearestFirst(const Cell& cell, std::span<std::uint32_t> pieces, Vec3 eye);
    // Appends the pieces' stretches of the cell's indices (of its casters' with `casters`), in their
    // order, each joined to the one before where the two meet.
    static void join(const Cell& cell, std::span<const std::uint32_t> pieces, bool casters,
                     std::vector<IndexRange>& out);
    // Lets go of pieces no pass has listed since `frame - keepFrames`.
    void forget(std::uint64_t frame, std::uint64_t keepFrames);
    // Seconds spent placing pieces and baking their occlusion, all told; vertices in the cells now.
    double bakeSeconds() const { return bakeSeconds_; }
    std::size_t vertexCount() const;

  private:
    static constexpr int kOnItsOwn = -1;
    static constexpr std::size_t kBakeThreads = 8; // at most, sharing the baking
    struct Member {
        // What the piece was when merged; any change sends it off on its own.
        Mat4 localToWorld;
        PrimitiveKind kind = PrimitiveKind::Cube;
        Vec3 size;
        const void* vertexData = nullptr;
        std::size_t vertexCount = 0, indexCount = 0;
        const Material* material = nullptr;
        Color colour;
        const Texture* texture = nullptr;
        int layer = 0;
        int picture = -1;
        int cell = kOnItsOwn;
        bool drawn = false; ///< in its cell's buffer
        std::uint64_t seenPass = 0, seenFrame = 0;
        const Renderer* renderer = nullptr; ///< valid only during the pass that saw it
        MaterialPtr materialRef;
        int box = -1;                       ///< its box in the occlusion field being baked with, if a cube
        std::vector<MergedVertex> vertices; ///< placed, world space
        std::vector<std::uint32_t> indices;
        std::vector<Vec3> casters; ///< its bare positions, world space, and their triangles
        std::vector<std::uint32_t> casterIndices;
    };

    bool mergeable(const DrawItem& item, const Material& material) const;
    bool same(const Member& m, const DrawItem& item, const Material& material) const;
    int cellFor(Vec3 at, float radius, int layer);
    void place(const std::vector<Member*>& pieces);
    void merge(Cell& cell);
    void markAround(const Cell& cell); // the cell and its neighbours bake again

    const Shader* mirror_;
    const Shader* particle_;
    std::unordered_map<const Renderer*, Member> members_;
    std::vector<Cell> cells_;
    std::unordered_map<std::uint64_t, int> cellIndex_; // by layer, grid place and size class
    std::vector<std::uint8_t> merged_;
    std::uint32_t first_ = 0;
    std::uint64_t pass_ = 0;
    double bakeSeconds_ = 0;
};

} // namespace gw::gl
