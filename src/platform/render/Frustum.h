#pragma once
// A camera's view volume as six planes in world space, for leaving out what lies wholly outside it.
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace gw {

struct Mesh;

struct Frustum {
    Vec4 planes[6]; ///< normalised, inside >= 0

    // From a view-projection (each row combination bounds one side).
    static Frustum fromViewProjection(const Mat4& viewProj);
    // Whether a sphere of `radius` about `centre` reaches inside.
    bool reaches(Vec3 centre, float radius) const;
    // Whether `mesh` placed by `localToWorld` (a primitive at its size) may be seen.
    bool reaches(const Mesh& mesh, const Mat4& localToWorld) const;
};

// The radius of a sphere about the mesh's origin holding all of it (a primitive at its size).
float meshRadius(const Mesh& mesh);
// The largest of the matrix's axis scales.
float largestScale(const Mat4& m);

} // namespace gw
