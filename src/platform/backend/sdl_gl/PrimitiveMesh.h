#pragma once
// CPU-side geometry for the renderer's meshes: interleaved position, normal, texture coordinates and
// ambient occlusion, and triangle indices. Primitives' texture coordinates run 0..1 over each face (a
// cube's side, a cylinder's mantle once round, a sphere by longitude and latitude).
//
// Winding: seen from outside, each triangle runs counter-clockwise on the screen, which in our
// left-handed world means cross(b - a, c - a) points into the shape. OpenGL's default front face
// (GL_CCW) is then the outside; a mirrored pass flips it.
#include <cstdint>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace gw::gl {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv{0, 0};
    float occlusion = 1; ///< 1 open, 0 fully hidden from the sky
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Whether the primitive's geometry depends on its size beyond a plain scale (a capsule keeps round
// caps): those are built at their size and drawn unscaled; the rest are built at size 1 and scaled.
bool bakesSize(PrimitiveKind kind);

// Segments round the axis of the round primitives (spheres, cylinders, capsules) at full detail; a
// sphere has two thirds as many rings from pole to pole.
constexpr int kRoundSegments = 24;

// The segments a round piece `width` metres across is built with (kRoundSegments for the other
// kinds): a tree's crown or a column is met a few metres off at the nearest and seen among many
// like it, where a dozen segments keep it round; a wide round piece (a fountain, a tower) gets more, and
// a disc (a cylinder less than a quarter as tall as it is wide: a clock's face), whose round edge is what
// is looked at, keeps them all.
int segmentsFor(PrimitiveKind kind, float width, float height);
// The same for a renderer's mesh placed by its object's `localToWorld` (the width across its axis).
int segmentsFor(const Mesh& mesh, const Mat4& localToWorld);

// A primitive centred on the origin with `size` as its full extents (used only when bakesSize), round
// ones with `segments` round their axis. Triangles gives an empty mesh: use buildTriangleMesh.
MeshData buildPrimitive(PrimitiveKind kind, Vec3 size = Vec3::one(), int segments = kRoundSegments);

// A game-supplied triangle mesh. With normals for every vertex it keeps its shared vertices (smooth
// shading); without, it is flat shaded: each triangle gets its own three vertices and its face normal.
// Texture coordinates and occlusion are taken when there is one per vertex. Degenerate triangles are kept
// with an up normal (their area is nothing); triangles with an index out of range are left out.
MeshData buildTriangleMesh(const Mesh& mesh);

} // namespace gw::gl
