/*
 * Rejects spheres that lie wholly behind one view plane, and meshes by the bounding sphere of
 * their placement. The test is conservative: a sphere near a corner may pass although it is
 * outside.
 */
#include "platform/render/Frustum.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"

namespace gw {

Frustum Frustum::fromViewProjection(const Mat4& viewProj) {
    const Vec4 r0 = viewProj.row(0), r1 = viewProj.row(1), r2 = viewProj.row(2), r3 = viewProj.row(3);
    const Vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const float len =
            std::sqrt(planes[i].x * planes[i].x + planes[i].y * planes[i].y + planes[i].z * planes[i].z);
        // A plane without a normal becomes 0, 0, 0, 1, which gives 1 for every centre and so
        // rejects nothing.
        f.planes[i] = len > 0 ? planes[i] * (1.0f / len) : Vec4{0, 0, 0, 1};
    }
    return f;
}

bool Frustum::reaches(Vec3 c, float r) const {
    for (const Vec4& p : planes)
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -r) return false;
    return true;
}

bool Frustum::reaches(const Mesh& mesh, const Mat4& m) const {
    return reaches({m.at(0, 3), m.at(1, 3), m.at(2, 3)}, meshRadius(mesh) * largestScale(m));
}

float meshRadius(const Mesh& mesh) {
    // Half the diagonal: a 2 by 2 by 1 primitive gives 3 * 0.5 = 1.5.
    if (mesh.kind != PrimitiveKind::Triangles) return mesh.size.length() * 0.5f;
    float r = 0;
    for (const Vec3& v : mesh.vertices)
        r = std::max(r, v.length());
    return r;
}

float largestScale(const Mat4& m) {
    float scale = 0;
    for (int col = 0; col < 3; ++col)
        scale = std::max(scale, Vec3{m.at(0, col), m.at(1, col), m.at(2, col)}.length());
    return scale;
}

} // namespace gw
