/*
 * Builds mesh descriptions, keeps renderers registered with the RenderSystem while they are
 * enabled, and works out where each one is drawn. onEnable adds a renderer to the system's list,
 * and onDisable and the destructor take it out through system_, which is null while it is not
 * registered. placeForDrawing turns the settings left by attachTo and setStandInFor into one
 * matrix, asking the holder for its socket through the virtual socketWorld.
 */
#include "platform/render/Renderer.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/RenderSystem.h"

namespace gw {

Mesh Mesh::primitive(PrimitiveKind kind, Vec3 size) {
    Mesh m;
    m.kind = kind;
    m.size = size;
    return m;
}

Mesh Mesh::triangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices) {
    Mesh m;
    m.kind = PrimitiveKind::Triangles;
    if (indices.size() % 3 != 0) {
        Log::error("Mesh: " + std::to_string(indices.size()) + " indices is not a whole number of triangles");
        return m;
    }
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) {
            Log::error("Mesh: index " + std::to_string(i) + " is past the " +
                       std::to_string(vertices.size()) + " vertices");
            return m;
        }
    // Moved in only once every index has passed, so a rejected list leaves both vectors empty.
    // With 4 vertices, indices 0 to 3 pass and 4 is rejected.
    m.vertices = std::move(vertices);
    m.indices = std::move(indices);
    return m;
}

Renderer::~Renderer() {
    if (system_) system_->remove(system_->renderers_, *this);
}

bool Renderer::isVisibleTo(std::uint32_t cullingMask) const {
    return isActiveAndEnabled() && (cullingMask & object().layerBit()) != 0;
}

void Renderer::attachTo(Renderer& holder, std::string holderSocket, std::string ownSocket, const Mat4& offset,
                        bool atOwnTransformWithoutSocket) {
    atOwnTransformWithoutSocket_ = atOwnTransformWithoutSocket;
    holder_ = holder;
    holderSocket_ = std::move(holderSocket);
    ownSocket_ = std::move(ownSocket);
    offset_ = offset;
}

bool Renderer::placeForDrawing(Mat4& localToWorld) const {
    if (const Renderer* model = standInFor_.get(); model && model->showsOwnModel()) return false;
    if (!holder_) {
        localToWorld = transform().localToWorld();
        return true;
    }
    const Renderer& holder = *holder_.get();
    if (!holder.isActiveAndEnabled()) return false;
    Mat4 socket;
    if (!holder.socketWorld(holderSocket_, socket)) {
        localToWorld = transform().localToWorld();
        return atOwnTransformWithoutSocket_;
    }
    Mat4 own;
    // The rightmost matrix applies first: offset, then the inverse that brings the own socket to
    // the origin, then the holder's socket. With a grip at (0,1,0), a holder socket at (5,2,0) and
    // no rotation or offset, the origin lands at (5,1,0) and the grip at (5,2,0).
    localToWorld = !ownSocket_.empty() && socketAtRest(ownSocket_, own) ? socket * own.inverse() * offset_
                                                                        : socket * offset_;
    return true;
}

bool Renderer::socketWorld(std::string_view, Mat4&) const { return false; }

bool Renderer::socketAtRest(std::string_view, Mat4&) const { return false; }

void Renderer::onEnable() {
    RenderSystem& system = engine().system<RenderSystem>();
    system.add(system.renderers_, *this);
}

void Renderer::onDisable() {
    if (system_) system_->remove(system_->renderers_, *this);
}

} // namespace gw
