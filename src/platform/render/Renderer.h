#pragma once
// A visible object: a mesh description drawn with the renderer's shared materials, on its object's
// layer. Cameras draw every enabled renderer of an active object whose layer is in their culling mask
// (no frustum culling: the headless build draws nothing and the window build is small enough).
//
// The "about to draw" callback: before a camera draws a renderer, every active and enabled component
// of the renderer's object that implements RenderCallbackReceiver is called, once per camera pass,
// with Camera::current() set to that camera. A receiver may render another camera from there (a
// mirror); that pass is complete before the outer camera draws anything. A receiver is a mix-in rather
// than a Behaviour hook so that only the few behaviours that care pay for the call.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"
#include "platform/render/Material.h"

namespace gw {

class RenderSystem;

class RenderCallbackReceiver {
  public:
    virtual void onWillRenderObject() = 0;
    // The receivers alive in the process that a pass recording nothing calls, in the order they were made
    // (main thread only): such a pass calls these alone instead of walking every renderer to find them.
    static const std::vector<RenderCallbackReceiver*>& live() { return list(); }
    bool calledUnrecorded() const { return listed_; }

  protected:
    // WhenDrawn: what the receiver does serves only a picture being made (a mirror's reflection), so a
    // pass that records nothing (a headless run) does not call it.
    enum class Calls { Always, WhenDrawn };
    explicit RenderCallbackReceiver(Calls calls = Calls::Always) : listed_(calls == Calls::Always) {
        if (listed_) list().push_back(this);
    }
    RenderCallbackReceiver(const RenderCallbackReceiver&) = delete;
    RenderCallbackReceiver& operator=(const RenderCallbackReceiver&) = delete;
    ~RenderCallbackReceiver() {
        if (listed_) std::erase(list(), this);
    }

  private:
    // Never destroyed: a receiver may outlive every other static at exit.
    static std::vector<RenderCallbackReceiver*>& list() {
        static auto* receivers = new std::vector<RenderCallbackReceiver*>;
        return *receivers;
    }
    bool listed_;
};

enum class PrimitiveKind { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Triangles };

// What to draw, in the object's local space. Primitives are centred on the origin with `size` as their
// full extents (a plane lies in XZ facing +Y, a quad in XY facing -Z); a triangle mesh lists its own
// vertices and, three per triangle, indices into them. A triangle mesh may carry, one per vertex, normals
// (then it is shaded smooth across shared vertices, else flat per face), texture coordinates and an
// ambient occlusion factor (1 open, 0 fully hidden, baked when the mesh is built); lists of another
// length are ignored.
struct Mesh {
    PrimitiveKind kind = PrimitiveKind::Cube;
    Vec3 size{1, 1, 1};
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<float> occlusion;

    static Mesh primitive(PrimitiveKind kind, Vec3 size = Vec3::one());
    // A bad index list (not a multiple of 3, or an index out of range) gives an error line and an empty
    // mesh.
    static Mesh triangles(std::vector<Vec3> vertices, std::vector<std::uint32_t> indices);
};

class Renderer : public Component {
  public:
    explicit Renderer(Mesh mesh = {}) : mesh_(std::move(mesh)) {}
    ~Renderer() override;
    const char* typeName() const override { return "Renderer"; }

    const Mesh& mesh() const { return mesh_; }
    void setMesh(Mesh mesh) { mesh_ = std::move(mesh); }

    // The materials drawn, one per sub-mesh; entries may be empty (nothing drawn for them).
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<MaterialPtr> materials) { materials_ = std::move(materials); }
    // The first material, or null.
    Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
    void setSharedMaterial(MaterialPtr material) { materials_.assign(1, std::move(material)); }

    // Enabled, on an active object, and on a layer in `cullingMask`.
    bool isVisibleTo(std::uint32_t cullingMask) const;

    // Drawn on a screen pass after everything else with a depth buffer of its own, so nothing of the
    // world hides it: the weapon in the player's hands, which would otherwise sink into a wall close by.
    // Only the camera it hangs under draws it.
    bool drawnInFront() const { return inFront_; }
    void setDrawnInFront(bool inFront) { inFront_ = inFront; }

    // Drawn on a socket of another renderer's model instead of at its own transform: a weapon in a hand
    // (its own socket `ownSocket`, its grip, put on the holder's socket), a flash on a muzzle; `offset` is
    // then where this renderer sits from its own socket. Not drawn while the holder is not (inactive or
    // disabled). While the holder has no such socket (its model cannot be loaded) it is drawn at its own
    // transform, or not at all without `atOwnTransformWithoutSocket`. Only the drawing reads this:
    // nothing moves, and headless runs never ask.
    void attachTo(Renderer& holder, std::string holderSocket, std::string ownSocket = {},
                  const Mat4& offset = {}, bool atOwnTransformWithoutSocket = true);
    // Drawn only while `model` cannot show a model of its own (its file is missing or damaged): the
    // stand-in for it.
    void setStandInFor(Renderer& model) { standInFor_ = model; }

    // Where the drawing puts this renderer this frame; false when it is not drawn (its holder is not, or
    // what it stands in for shows). May load and pose the holder's model: for drawing and visual effects
    // only.
    bool placeForDrawing(Mat4& localToWorld) const;
    // A socket (or bone) of this renderer's own model in the world as drawn this frame; false when it
    // has no model or no such socket. Plain meshes have none.
    virtual bool socketWorld(std::string_view name, Mat4& out) const;
    // The same in the model's own space, at rest (a grip to hang it by); false as above.
    virtual bool socketAtRest(std::string_view name, Mat4& out) const;
    // Whether the renderer shows a model of its own (false for a skinned model that cannot be loaded).
    virtual bool showsOwnModel() const { return true; }

    // Stays where it is with the mesh and material it has (the city's buildings and streets): the window
    // build may merge it with its neighbours into one draw. One that moves or changes after all is drawn
    // on its own from then on; one turned off or destroyed stops being drawn as any other.
    bool isStatic() const { return static_; }
    void setStatic(bool isStatic) { static_ = isStatic; }

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class RenderSystem;
    Mesh mesh_;
    std::vector<MaterialPtr> materials_;
    RenderSystem* system_ = nullptr; // set while registered
    std::size_t systemSlot_ = 0;     // its place in the system's list while registered
    // Whether some component of the object is a RenderCallbackReceiver, as of `scannedComponents_`
    // components: adding or removing one changes the count, so a changed count means look again.
    std::size_t scannedComponents_ = static_cast<std::size_t>(-1);
    bool hasReceiver_ = false;
    bool inFront_ = false;
    Handle<Renderer> holder_, standInFor_;
    std::string holderSocket_, ownSocket_;
    Mat4 offset_;
    bool atOwnTransformWithoutSocket_ = true;
    bool static_ = false;
};

} // namespace gw
