#pragma once
// The GPU side of skinned characters (platform/render/SkinnedMeshRenderer): each model's vertices with
// their joints and weights in one buffer, shared by every character drawing it. A character is skinned
// once a frame, whatever the number of passes drawing it: the first pass that draws it runs its vertices
// through the bones (world-space bone matrices in a buffer texture) into the frame's buffer of skinned
// vertices, by transform feedback; every pass then draws the characters of a model in one instanced
// draw that reads their skinned vertices from there. A character whose model cannot be loaded is drawn
// as the plain figure (a capsule and a head) in its material's colour. The renderer's passes queue()
// each character they draw and flush() at the end of a list (or a shadow cascade), shaded or depth-only.
//
// Needs the renderer's OpenGL context for its whole life.
#include <epoxy/gl.h>

#include <cstdint>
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

    // Compiles the programs and builds the plain figure; false (with an error line) when it cannot.
    bool init();

    // A new frame: characters are skinned again when next drawn (their pose and place have moved on).
    void beginFrame();

    // What a pass gives every character it draws.
    struct View {
        Mat4 viewProj;
        FrameLighting lighting; ///< the pass's (colour passes; the shadow map is bound by the renderer)
        bool depthOnly = false; ///< a shadow pass: depth only, and the culling left as the pass set it
    };
    // Queues the character at `localToWorld` (its pose as of now); `fallbackColor` paints the plain figure.
    void queue(const SkinnedMeshRenderer& character, const Mat4& localToWorld, Color fallbackColor);
    // Skins what was queued and is not skinned yet this frame, then draws it, one instanced draw for the
    // characters of each model; the number of draws.
    int flush(const View& view);

    // CPU seconds the calling thread has spent in flush() (sending the bones, skinning, issuing the
    // draws). A software renderer shades and bins the vertices on the thread that issues the draws, so
    // this is what the people's vertex work costs there; their pixels are shaded elsewhere.
    double drawSeconds() const { return drawSeconds_; }
    // Characters drawn since the start, over every pass (one drawn in the shadow map and on screen: 2).
    std::uint64_t charactersDrawn() const { return charactersDrawn_; }
    // Off: the same meshes drawn unskinned in their bind pose (each pass moving them by their model
    // matrix, as a rigid mesh is drawn), so that what skinning costs can be told apart from the rest of
    // the people's draws. On by default; false when the unskinned programs cannot be built.
    bool setSkinning(bool on);

  private:
    struct GpuModel {
        GLuint vao = 0, vbo = 0, ebo = 0, texture = 0;
        GLsizei vertexCount = 0, indexCount = 0;
        GLint texels = 2;         ///< a skinned vertex's in the frame's buffer: 1 (a flat model's) or 2
        bool fourWeights = false; ///< some vertex weighs a third or fourth bone
    };
    GpuModel upload(const ModelAsset& model);
    static void release(GpuModel& model);

    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, first = -1, stride = -1, texels = -1, tint = -1;
        LightingUniforms lighting;
        FrameLighting lit; // what the lighting uniforms hold (shaded programs)
        bool lightingSet = false;
        bool build(const char* name, std::initializer_list<const char*> vertex, bool shaded,
                   std::initializer_list<const char*> captured = {});
    };
    Program skin_[2][2];             // the bones' work into the skinned vertices, by [flat][fourWeights]
    Program shaded_, depth_;         // drawing skinned vertices
    Program bindShaded_, bindDepth_; // unskinned, built when skinning is first switched off
    bool skinning_ = true;
    double drawSeconds_ = 0;
    std::uint64_t charactersDrawn_ = 0;

    static constexpr GLint kUnskinned = -1;
    struct Queued {
        const GpuModel* gpu;
        Color tint;
        const SkinnedMeshRenderer* character;
        Mat4 localToWorld;
        GLint slot; ///< its first vertex in the frame's skinned vertices; kUnskinned: not yet
        int bones;  ///< its world-space bone matrices at `at` in matrices_, to skin it
        std::size_t at;
    };
    std::vector<Queued> queued_;
    std::vector<Mat4> matrices_;
    std::vector<Vec4> rows_; // affine transforms' rows, for the instances' buffer texture
    std::vector<GLint> slots_;
    std::vector<Queued*> pending_; // skinPending()'s
    struct Skinned {
        GLint slot;
        Mat4 localToWorld;
    };
    std::unordered_map<const SkinnedMeshRenderer*, Skinned> skinnedThisFrame_;
    GLint skinnedTexels_ = 0, skinnedCapacity_ = 0; // of the frame's skinned vertices
    void reserveSkinned(GLint texels);
    void skinPending();

    GLuint instanceBuffer_ = 0, instanceTexture_ = 0; // bones (or bind-pose model matrices)
    GLuint slotBuffer_ = 0, slotTexture_ = 0;         // each instance's first skinned vertex
    GLuint skinnedBuffer_ = 0, skinnedTexture_ = 0;   // world position (and normal) of each vertex
    static constexpr int kInstanceTextureUnit = 2, kSlotTextureUnit = 4, kSkinnedTextureUnit = 5;
    GLuint white_ = 0;
    GpuModel figure_;
    std::unordered_map<const ModelAsset*, GpuModel>
        models_; // models live for the process (loadModel's cache)
};

} // namespace gw::gl
