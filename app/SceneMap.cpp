/*
 * Walks the scene's object tree from its roots and collects a flat JSON list of the boxes and
 * planes that make up its plan. Each object adds its own piece before its children are visited,
 * all into the one array passed down the recursion. Bounds come from the transformed corners of
 * the primitive, so they are axis-aligned in world space even for a turned object.
 */
#include "SceneMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace gw::app {
namespace {

// Computed and returned as a double, so 1.234f is written as 1.23; a float would bring its
// conversion error into the JSON as a tail of digits.
double rounded(float v) { return std::round(v * 100.0) / 100.0; }

void addPieces(Object& o, nlohmann::json& pieces) {
    // An inactive object ends the walk for its whole subtree, whereas one with a missing or
    // disabled renderer only adds no piece and its children are still visited.
    if (!o.activeInHierarchy()) return;
    const Renderer* renderer = o.getComponent<Renderer>();
    const Collider* collider = o.getComponent<Collider>();
    if (renderer && renderer->isEnabled()) {
        const Mesh& mesh = renderer->mesh();
        // A cube counts only with an enabled, static, non-trigger collider; a plane is listed
        // whatever its collider, with `solid` false.
        const bool solid = mesh.kind == PrimitiveKind::Cube && collider && collider->isStatic() &&
                           !collider->isTrigger() && collider->isEnabled();
        if (solid || mesh.kind == PrimitiveKind::Plane) {
            // The world bounds of the primitive's corners (a plane is flat: its height is 0).
            const Mat4 toWorld = o.transform().localToWorld();
            const Vec3 half{mesh.size.x * 0.5f, mesh.kind == PrimitiveKind::Plane ? 0 : mesh.size.y * 0.5f,
                            mesh.size.z * 0.5f};
            Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
            // All eight corners are needed because a rotation can make any of them the extreme: a
            // 2 by 2 box turned 45 degrees about the vertical spans about -1.41 to 1.41. For a
            // plane the two heights coincide, which only repeats its corners.
            for (float sx : {-1.0f, 1.0f})
                for (float sy : {-1.0f, 1.0f})
                    for (float sz : {-1.0f, 1.0f}) {
                        const Vec3 p = toWorld.transformPoint({half.x * sx, half.y * sy, half.z * sz});
                        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
                    }
            const Material* material = renderer->sharedMaterial();
            const Color c = material ? material->getColor("_Color") : Color{};
            // Null when there is no material, no texture, or a texture of another kind; the path
            // is then written empty.
            const auto* image =
                material ? dynamic_cast<const ImageTexture*>(material->getTexture("_MainTex").get())
                         : nullptr;
            pieces.push_back({{"name", o.name()},
                              {"layer", o.layer()},
                              {"material", material ? material->name() : std::string()},
                              {"colour", {rounded(c.r), rounded(c.g), rounded(c.b)}},
                              {"texture", image ? image->assetPath() : std::string()},
                              {"solid", solid},
                              {"min", {rounded(lo.x), rounded(lo.y), rounded(lo.z)}},
                              {"max", {rounded(hi.x), rounded(hi.y), rounded(hi.z)}}});
        }
    }
    for (Transform* child : o.transform().children())
        addPieces(child->object(), pieces);
}

} // namespace

nlohmann::json sceneMapJson(Scene& scene) {
    std::vector<Object*> roots;
    scene.roots(roots);
    nlohmann::json pieces = nlohmann::json::array();
    for (Object* o : roots)
        addPieces(*o, pieces);
    return {{"scene", scene.name()}, {"pieces", std::move(pieces)}};
}

} // namespace gw::app
