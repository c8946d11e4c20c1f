#pragma once
// The GPU side of skinned characters (platform/render/SkinnedMeshRenderer): each model's vertices with
// their joints and weights in one buffer, shared by every character drawing it; the bone matrices of a
// pose in a buffer texture; skinning in the vertex stage, one instanced draw for all the characters of a
// model. A character whose model cannot be loaded is drawn as the plain figure (a capsule and a head) in
// its material's colour. The renderer's passes queue() each character they draw and flush() at the end of
// a list (or a shadow cascade), shaded or depth-only.
//
// Needs the renderer's OpenGL context for its whole life.
#include <epoxy/gl.h>

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl_gl/GlLighting.h"
#include "platform/math/Matrix.h"

namespace gw {
class SkinnedMeshRenderer;
struct ModelAsset;
} // namespace gw

namespace gw::gl {

class SkinnedMeshDraw {
  public:
    SkinnedMeshDraw() = default;
    ~SkinnedMeshDraw();
    SkinnedMeshDraw(const SkinnedMeshDraw&) = delete;
    SkinnedMeshDraw& operator=(const SkinnedMeshDraw&) = delete;

    // Compiles the program and builds the plain figure; false (with an error line) when it cannot.
    bool init();

    // What a pass gives every character it draws.
    struct View {
        Mat4 viewProj;
        FrameLighting lighting; ///< the pass's (colour passes; the shadow map is bound by the renderer)
        bool depthOnly = false; ///< a shadow pass: depth only, and the culling left as the pass set it
    };
    // Queues the character at `localToWorld` (its pose as of now); `fallbackColor` paints the plain figure.
    void queue(const SkinnedMeshRenderer& character, const Mat4& localToWorld, Color fallbackColor);
    // Draws what was queued, one instanced draw for the characters of each model; the number of draws.
    int flush(const View& view);

  private:
    struct GpuModel {
        GLuint vao = 0, vbo = 0, ebo = 0, texture = 0;
        GLsizei indexCount = 0;
    };
    GpuModel upload(const ModelAsset& model);
    static void release(GpuModel& model);

    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, instances = -1, first = -1, stride = -1;
        bool build(const char* name, const char* vertexMain, std::initializer_list<const char*> fragment);
    };
    Program shaded_, depth_;
    GLint tint_ = -1, texture_ = -1;
    LightingUniforms lighting_;
    FrameLighting lit_; // what the shaded program's lighting uniforms hold
    bool lightingSet_ = false;
    struct Queued {
        const GpuModel* gpu;
        Color tint;
        int bones;
        std::size_t at; ///< its model matrix in matrices_, its bones after it
    };
    std::vector<Queued> queued_;
    std::vector<Mat4> matrices_, staging_;
    GLuint instanceBuffer_ = 0, instanceTexture_ = 0;
    static constexpr int kInstanceTextureUnit = 2;
    GLuint white_ = 0;
    GpuModel figure_;
    std::unordered_map<const ModelAsset*, GpuModel>
        models_; // models live for the process (loadModel's cache)
};

} // namespace gw::gl
