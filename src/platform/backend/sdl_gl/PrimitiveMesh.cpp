/*
 * Generates vertex and index lists for the built-in shapes and copies game-supplied triangles into
 * the same form. buildPrimitive picks the shape: flat pieces go through addQuad and addDisc, round
 * ones through buildRevolution, which asks a profile callback for each ring. Every generated
 * triangle passes through addTriangle, which alone settles the winding, so the builders need only
 * supply a correct outward direction. buildTriangleMesh bypasses these helpers and keeps the
 * winding it is given. segmentsFor is a separate choice made from the size, whose result a caller
 * can pass to buildPrimitive.
 */
#include "platform/backend/sdl_gl/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/math/MathUtil.h"

namespace gw::gl {

namespace {

// Returns the new vertex's index in the whole mesh, ready for the index list. Occlusion stays at
// its default of 1, fully open.
std::uint32_t addVertex(MeshData& m, Vec3 p, Vec3 n, Vec2 uv = {0, 0}) {
    m.vertices.push_back({p, n, uv});
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds a triangle, turned so that its outside (the side `outward` points to) runs counter-clockwise.
void addTriangle(MeshData& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, Vec3 outward) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    // With outward up, (0,0,0), (1,0,0), (0,0,1) has a cross product pointing down and is kept;
    // with the last two exchanged it points up and is swapped back. Callers may therefore pass
    // corners in either order, but `outward` must not be perpendicular to the true normal, or the
    // order stays as passed.
    if (dot(cross(pb - pa, pc - pa), outward) > 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// `u` and `v` are half extents, so the quad spans twice their length. Texture coordinates grow
// along `u` and shrink along `v`: the +v edge has 0.
void addQuad(MeshData& m, Vec3 centre, Vec3 u, Vec3 v, Vec3 normal) {
    const std::uint32_t a = addVertex(m, centre - u - v, normal, {0, 1});
    const std::uint32_t b = addVertex(m, centre + u - v, normal, {1, 1});
    const std::uint32_t c = addVertex(m, centre + u + v, normal, {1, 0});
    const std::uint32_t d = addVertex(m, centre - u + v, normal, {0, 0});
    addTriangle(m, a, b, c, normal);
    addTriangle(m, a, c, d, normal);
}

// Four vertices of its own for each of the six faces, 24 in all, because a shared corner could not
// hold three different normals.
void buildCube(MeshData& m) {
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // Opposite faces use the same `u` and `v`, which would wind one of them the wrong way;
            // passing `n` as the outward side lets addTriangle correct it.
            const Vec3 n = axes[axis] * side;
            addQuad(m, n * 0.5f, axes[(axis + 1) % 3] * 0.5f, axes[(axis + 2) % 3] * 0.5f, n);
        }
}

Vec3 around(float angle) { return {std::cos(angle), 0, std::sin(angle)}; }

// A ring-by-ring surface of revolution about Y, `segments` round: profile(i) gives the radius and
// height of ring i and the profile normal's (radial, vertical) parts. Outward is the normal of each
// vertex.
template <class Profile> void buildRevolution(MeshData& m, int segments, int rings, Profile profile) {
    // Indices are absolute, so the rows are counted from whatever the mesh already holds.
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    const auto round = static_cast<float>(segments);
    for (int i = 0; i <= rings; ++i) {
        float radius = 0, height = 0, nr = 0, ny = 0;
        profile(i, radius, height, nr, ny);
        // One vertex more than `segments`: the last lies where the first does but has texture
        // coordinate 1 instead of 0. Sharing them would squeeze the whole texture backwards into
        // the last segment.
        for (int s = 0; s <= segments; ++s) {
            const Vec3 dir = around(2.0f * math::kPi * static_cast<float>(s) / round);
            addVertex(
                m, dir * radius + Vec3{0, height, 0}, (dir * nr + Vec3{0, ny, 0}).normalized(),
                {static_cast<float>(s) / round, 1.0f - static_cast<float>(i) / static_cast<float>(rings)});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (int i = 0; i < rings; ++i)
        for (int s = 0; s < segments; ++s) {
            // `a` and `b` are neighbours on ring i, `c` and `d` the ones beside them on ring i +
            // 1. With 12 segments a row is 13 vertices, so ring 2, segment 3 starts at first + 29.
            const std::uint32_t a =
                first + static_cast<std::uint32_t>(i) * row + static_cast<std::uint32_t>(s);
            const std::uint32_t b = a + 1, c = a + row, d = a + row + 1;
            const Vec3 outward =
                m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal + m.vertices[d].normal;
            // Poles collapse a quad to one triangle; skip the zero-area halves.
            if ((m.vertices[a].position - m.vertices[b].position).sqrLength() > 1e-12f)
                addTriangle(m, a, b, d, outward);
            if ((m.vertices[c].position - m.vertices[d].position).sqrLength() > 1e-12f)
                addTriangle(m, a, d, c, outward);
        }
}

// The rim gets vertices of its own with the flat normal, so a cylinder's edge stays sharp instead
// of shading smoothly into its mantle.
void addDisc(MeshData& m, int segments, float height, float radius, Vec3 normal) {
    const std::uint32_t centre = addVertex(m, {0, height, 0}, normal, {0.5f, 0.5f});
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const Vec3 dir = around(2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments));
        addVertex(m, dir * radius + Vec3{0, height, 0}, normal, {0.5f + dir.x * 0.5f, 0.5f - dir.z * 0.5f});
    }
    // No wrap-around is needed: the last triangle ends on the repeated rim vertex at index
    // `segments`.
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        addTriangle(m, centre, first + s, first + s + 1, normal);
}

void buildCylinder(MeshData& m, int segments) {
    buildRevolution(m, segments, 1, [](int i, float& r, float& h, float& nr, float& ny) {
        r = 0.5f;
        h = i == 0 ? -0.5f : 0.5f;
        nr = 1;
        ny = 0;
    });
    addDisc(m, segments, 0.5f, 0.5f, Vec3::up());
    addDisc(m, segments, -0.5f, 0.5f, Vec3::down());
}

// A capsule of `radius` whose caps' centres sit `half` above and below the origin (a sphere when 0).
void buildCapsule(MeshData& m, int segments, float radius, float half) {
    // 24 segments give 16 rings, 16 give 10 (10.67 cut down), and the minimum of 3 gives 2, one
    // for each cap.
    const int rings = std::max(2, (segments * 2 / 3 + 1) / 2 * 2); // even: the caps share them
    const int capRings = rings / 2;
    buildRevolution(m, segments, rings + 1, [&](int i, float& r, float& h, float& nr, float& ny) {
        // Rings 0..capRings: lower cap from the pole; capRings+1..: upper cap to the pole.
        const bool upper = i > capRings;
        // The equator is emitted twice, once at -half and once at +half, and the band between
        // those two rows is the straight mantle. With 16 rings, i = 8 and i = 9 both give k = 8, a
        // polar angle of 0.
        const int k = upper ? i - 1 : i;
        const float polar = -0.5f * math::kPi + math::kPi * static_cast<float>(k) / static_cast<float>(rings);
        nr = std::cos(polar);
        ny = std::sin(polar);
        r = radius * nr;
        h = radius * ny + (upper ? half : -half);
        // The cosine at a pole is a tiny non-zero float; an exact 0 puts the pole's vertices on
        // one point, so buildRevolution skips the collapsed halves.
        if (std::abs(nr) < 1e-6f) r = 0;
    });
}

} // namespace

// Must agree with buildPrimitive, where the capsule is the only case that reads `size`.
bool bakesSize(PrimitiveKind kind) { return kind == PrimitiveKind::Capsule; }

int segmentsFor(PrimitiveKind kind, float width, float height) {
    if (kind != PrimitiveKind::Sphere && kind != PrimitiveKind::Cylinder && kind != PrimitiveKind::Capsule)
        return kRoundSegments;
    // A cylinder 2 wide and 0.4 tall is under the 0.5 limit and gets 24 segments; at 0.5 tall it
    // counts as a column and gets 12.
    if (kind == PrimitiveKind::Cylinder && height < 0.25f * width) return kRoundSegments;
    return width <= 4 ? 12 : width <= 8 ? 16 : kRoundSegments;
}

int segmentsFor(const Mesh& mesh, const Mat4& localToWorld) {
    // The length of a matrix column is the scale along that local axis, whatever the rotation. A
    // mesh of size 2 scaled by 3 is thus 6 across and gets 16 segments.
    const auto across = [&](int c) {
        return Vec3{localToWorld.at(0, c), localToWorld.at(1, c), localToWorld.at(2, c)}.length();
    };
    return segmentsFor(mesh.kind, std::max(across(0) * mesh.size.x, across(2) * mesh.size.z),
                       across(1) * mesh.size.y);
}

MeshData buildPrimitive(PrimitiveKind kind, Vec3 size, int segments) {
    // Fewer than three segments would enclose no area.
    segments = std::max(segments, 3);
    MeshData m;
    switch (kind) {
    case PrimitiveKind::Cube:
        buildCube(m);
        break;
    case PrimitiveKind::Sphere:
        buildCapsule(m, segments, 0.5f, 0);
        break;
    case PrimitiveKind::Capsule: {
        const float radius = 0.5f * std::max(0.0f, std::max(size.x, size.z));
        // Size {1, 2, 1} gives radius 0.5 and half 0.5. When the height is less than the width,
        // half stops at 0 and the result is a sphere of the full width, taller than size.y.
        const float half = std::max(0.0f, 0.5f * size.y - radius);
        buildCapsule(m, segments, radius, half);
        // A capsule thinner in one direction than the other is squeezed, like any scaled primitive.
        const float sx = size.x / std::max(size.x, size.z), sz = size.z / std::max(size.x, size.z);
        // When both widths are 0 the ratios are 0 / 0; the finite test keeps NaN out of the
        // positions.
        if (std::isfinite(sx) && std::isfinite(sz) && (sx != 1 || sz != 1))
            for (MeshVertex& v : m.vertices) {
                v.position.x *= sx;
                v.position.z *= sz;
            }
        break;
    }
    case PrimitiveKind::Cylinder:
        buildCylinder(m, segments);
        break;
    case PrimitiveKind::Plane:
        addQuad(m, Vec3::zero(), {0.5f, 0, 0}, {0, 0, 0.5f}, Vec3::up());
        break;
    case PrimitiveKind::Quad:
        addQuad(m, Vec3::zero(), {0.5f, 0, 0}, {0, 0.5f, 0}, Vec3::back());
        break;
    case PrimitiveKind::Triangles:
        break;
    }
    return m;
}

MeshData buildTriangleMesh(const Mesh& mesh) {
    MeshData m;
    const std::size_t n = mesh.vertices.size();
    const bool uvs = mesh.uvs.size() == n, occlusion = mesh.occlusion.size() == n;
    // A list whose length differs from the vertex count is ignored whole, leaving the defaults:
    // coordinates 0, 0 and occlusion 1.
    auto extras = [&](MeshVertex& v, std::uint32_t i) {
        if (uvs) v.uv = mesh.uvs[i];
        if (occlusion) v.occlusion = mesh.occlusion[i];
    };
    if (mesh.normals.size() == n && n > 0) {
        m.vertices.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // A normal too short to give a direction is replaced by up rather than normalised.
            const Vec3 normal =
                mesh.normals[i].sqrLength() > 1e-20f ? mesh.normals[i].normalized() : Vec3::up();
            MeshVertex& v = m.vertices.emplace_back(MeshVertex{mesh.vertices[i], normal});
            extras(v, i);
        }
        // Vertices are copied one for one, so the original indices stay valid. One or two indices
        // left over at the end are dropped.
        for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            if (mesh.indices[i] < n && mesh.indices[i + 1] < n && mesh.indices[i + 2] < n)
                m.indices.insert(m.indices.end(),
                                 {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
        return m;
    }
    m.vertices.reserve(mesh.indices.size());
    m.indices.reserve(mesh.indices.size());
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // Meshes made through Mesh::triangles are checked; one filled in by hand may not be.
        if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) continue;
        const Vec3 a = mesh.vertices[mesh.indices[i]], b = mesh.vertices[mesh.indices[i + 1]],
                   c = mesh.vertices[mesh.indices[i + 2]];
        // The game's winding is taken as given: its outside is the side it runs counter-clockwise.
        const Vec3 face = -cross(b - a, c - a);
        // For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross product is (0,-1,0), and its
        // negative gives an up normal.
        const Vec3 normal = face.sqrLength() > 1e-20f ? face.normalized() : Vec3::up();
        for (std::size_t k = i; k < i + 3; ++k) {
            // The size before the append is the index of the vertex added next, so this must come
            // before emplace_back. Counting this way also keeps indices right after a skipped
            // triangle.
            m.indices.push_back(static_cast<std::uint32_t>(m.vertices.size()));
            extras(m.vertices.emplace_back(MeshVertex{mesh.vertices[mesh.indices[k]], normal}),
                   mesh.indices[k]);
        }
    }
    return m;
}

} // namespace gw::gl
