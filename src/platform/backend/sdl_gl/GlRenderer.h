#pragma once
// The OpenGL 3.3 core renderer of the draw list (platform/render): lit, fogged primitive and triangle
// meshes in their materials' colours; the sky as a gradient dome turned by the sky material's
// "_Rotation"; render textures as framebuffers, which mirror materials read through "_ReflectionTex"
// and "_ProjMatrix"; the culling winding; and the debug lines over the screen passes.
//
// Needs a current OpenGL 3.3 core context for its whole life (construction to destruction).
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/render/RenderSystem.h"

namespace gw {
class DebugLines;
class Shader;
} // namespace gw

namespace gw::gl {

struct MeshData;

class GlRenderer : public RenderBackend {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the programs and uploads the primitives; false (with an error line) when the context
    // cannot, and then nothing is drawn.
    bool init();

    // A new frame on the screen of this many pixels: clears it (what no camera covers stays black) and
    // lets go of the GPU side of textures and meshes that are gone.
    void beginFrame(int width, int height);
    void drawPass(const RenderSystem& system, const RenderPass& pass) override;
    // The lines, seen through the last screen pass of the frame; nothing when there was none.
    void drawDebugLines(const DebugLines& lines);
    // The view-projection of the frame's last screen pass; false when there was none.
    bool screenViewProjection(Mat4& out) const {
        out = lastScreenViewProj_;
        return hadScreenPass_;
    }

    // Passes and draw calls of the frame so far.
    int passCount() const { return passes_; }
    int drawCount() const { return draws_; }
    // Draw items left out this frame because they lie outside their camera's view.
    int culledCount() const { return culled_; }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        float radius = 0; ///< of a sphere about the mesh's origin holding every vertex
    };
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, model = -1, normalMatrix = -1, color = -1, lit = -1, fogColor = -1,
              fogDensity = -1, cameraPos = -1, projMatrix = -1, localScale = -1, reflection = -1,
              rotation = -1, tint = -1, exposure = -1;
    };
    struct Target {
        std::weak_ptr<const RenderTexture> texture;
        int width = 0, height = 0, depthBits = 0;
        GLuint fbo = 0, color = 0, depth = 0;
    };
    struct TriangleMesh {
        const void* vertexData = nullptr; // which version of the renderer's mesh was uploaded
        std::size_t vertexCount = 0, indexCount = 0;
        std::uint64_t lastUsed = 0;
        GpuMesh gpu;
    };

    bool buildProgram(Program& program, const char* name, const char* vertex, const char* fragment);
    GpuMesh upload(const MeshData& data);
    static void release(GpuMesh& mesh);
    const GpuMesh* meshFor(const Renderer& renderer);
    Target* targetFor(const std::shared_ptr<RenderTexture>& texture);
    GLuint colorTextureOf(const std::shared_ptr<Texture>& texture);
    static void release(Target& target);
    void drawSky(const RenderPass& pass, const Material* sky);
    void setFrustum(const Mat4& viewProj);
    bool inView(const Mat4& model, float radius) const;
    void drawItems(const RenderSystem& system, const RenderPass& pass, bool transparent);

    bool ready_ = false;
    Program lit_, mirror_, sky_, lines_;
    GpuMesh primitives_[6]; // by PrimitiveKind, Cube..Quad
    std::map<std::tuple<float, float, float>, GpuMesh> capsules_;
    std::unordered_map<const Renderer*, TriangleMesh> triangleMeshes_;
    std::unordered_map<const Texture*, Target> targets_;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    std::vector<float> lineScratch_;
    GLuint blackTexture_ = 0;
    const Shader* mirrorShader_ = nullptr;
    const Shader* particleShader_ = nullptr;
    int screenWidth_ = 1, screenHeight_ = 1;
    Vec4 frustum_[6]; ///< the pass's clip planes in world space, normalised, inside >= 0
    int culled_ = 0;
    bool hadScreenPass_ = false;
    Mat4 lastScreenViewProj_;
    std::uint64_t frame_ = 0;
    int passes_ = 0, draws_ = 0;
};

} // namespace gw::gl
