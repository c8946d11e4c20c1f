#pragma once
// CPU-side geometry for the renderer's meshes: interleaved position and normal, and triangle indices.
//
// Winding: seen from outside, each triangle runs counter-clockwise on the screen, which in our
// left-handed world means cross(b - a, c - a) points into the shape. OpenGL's default front face
// (GL_CCW) is then the outside; a mirrored pass flips it.
#include <cstdint>
#include <vector>

#include "platform/math/Vector.h"
#include "platform/render/Renderer.h"

namespace gw::gl {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// Whether the primitive's geometry depends on its size beyond a plain scale (a capsule keeps round
// caps): those are built at their size and drawn unscaled; the rest are built at size 1 and scaled.
bool bakesSize(PrimitiveKind kind);

// A primitive centred on the origin with `size` as its full extents (used only when bakesSize).
// Triangles gives an empty mesh: use buildTriangleMesh.
MeshData buildPrimitive(PrimitiveKind kind, Vec3 size = Vec3::one());

// A game-supplied triangle mesh, flat shaded: each triangle gets its own three vertices and its face
// normal. Degenerate triangles are kept with an up normal (their area is nothing); triangles with an
// index out of range are left out.
MeshData buildTriangleMesh(const Mesh& mesh);

} // namespace gw::gl
