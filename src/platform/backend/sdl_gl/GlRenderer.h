#pragma once
// The OpenGL 3.3 core renderer of the draw list (platform/render). A frame is:
//   1. the sun's shadow map (one or two cascades fitted round the screen camera's view), once per frame,
//      before the first screen pass: the merged static pieces' depth copied from a window of it kept per
//      cascade (drawn again only where the window moves on, ShadowWindow.h), what moves drawn over it;
//   2. each camera pass into its target: opaque items front to back (the static pieces merged per cell
//      and material, StaticBatches.h), lit by the shared lighting model
//      (GlLighting.h) with their materials' textures; the sky dome (a gradient turned by the sky
//      material's "_Rotation") where nothing was drawn; the effects (GlEffects.h: decals, particles,
//      muzzle flashes and tracers); see-through items back to front. Render textures are framebuffers,
//      which mirror materials read through "_ReflectionTex" and "_ProjMatrix";
//   3. finishScene: the screen passes were drawn at the quality's 3D resolution scale into an
//      off-screen target, which is now stretched over the window (at half, each pixel doubled; between
//      half and whole, filtered); the UI follows at full resolution.
// Debug lines go over the screen passes before finishScene.
//
// Needs a current OpenGL 3.3 core context for its whole life (construction to destruction).
#include <epoxy/gl.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend/sdl_gl/GlLighting.h"
#include "platform/backend/sdl_gl/GlTextures.h"
#include "platform/backend/sdl_gl/ShadowWindow.h"
#include "platform/backend/sdl_gl/SkinnedMeshDraw.h"
#include "platform/backend/sdl_gl/StaticBatches.h"
#include "platform/math/Matrix.h"
#include "platform/render/Frustum.h"
#include "platform/render/RenderSystem.h"

namespace gw {
class DebugLines;
class EffectsSystem;
class Shader;
} // namespace gw

namespace gw::gl {

struct MeshData;
class GlEffects;
class GlSprites;

// What each quality level spends (the game's presets).
struct QualityProfile {
    int shadowCascades = 0;           ///< 0: no sun shadows
    int shadowSize = 0;               ///< texels per cascade side
    float shadowDistance[2] = {0, 0}; ///< metres of view each cascade covers
    int shadowTaps = 1;               ///< in the nearer cascade; the farther one is looked up once
    float effects = 1;                ///< share of particles emitted
    int flashLights = 0; ///< muzzle flashes that light their surroundings, nearest the camera first
    // Metres from the eye where the haze begins and where it hides everything; with `fogCuts`, what
    // lies wholly beyond the haze is not drawn at all.
    float fogStart = 110, fogEnd = 340;
    bool fogCuts = false;
};
QualityProfile qualityProfile(QualityLevel level);

class GlRenderer : public RenderBackend {
  public:
    GlRenderer();
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the programs and uploads the primitives; false (with an error line) when the context
    // cannot, and then nothing is drawn.
    bool init();

    // A new frame on the screen of this many pixels with these quality settings: clears it (what no
    // camera covers stays black) and lets go of the GPU side of textures and meshes that are gone.
    void beginFrame(int width, int height, const QualitySettings& quality);
    void drawPass(const RenderSystem& system, const RenderPass& pass) override;
    // From the queries that counted the watched item's pixels passing the depth test last frame.
    bool hiddenLastFrame(const Renderer& renderer, int cameraId) const override;
    // The lines, seen through the last screen pass of the frame; nothing when there was none.
    void drawDebugLines(const DebugLines& lines);
    // Brings the 3D view onto the window; the window's framebuffer is bound afterwards.
    void finishScene();
    // The view-projection of the frame's last screen pass; false when there was none.
    bool screenViewProjection(Mat4& out) const {
        out = lastScreenViewProj_;
        return hadScreenPass_;
    }

    // Passes and draw calls of the frame so far (the shadow map's draws counted on their own).
    int passCount() const { return passes_; }
    int drawCount() const { return draws_; }
    int shadowDrawCount() const { return shadowDraws_; }
    // Triangles of meshes sent to be drawn so far this frame (the people's not counted), in the colour
    // passes and in the shadow map.
    long triangleCount() const { return triangles_; }
    long shadowTriangleCount() const { return shadowTriangles_; }
    // Texels of the sun's shadow cascades' kept windows drawn with the static pieces so far, all told.
    long staticShadowTexels() const { return staticShadowTexels_; }
    // Draw items left out this frame because they lie outside their camera's view.
    int culledCount() const { return culled_; }
    // The 3D view's size in pixels this frame.
    int sceneWidth() const { return sceneWidth_; }
    int sceneHeight() const { return sceneHeight_; }

    GlTextures& textures() { return textures_; }
    // The characters' draws (skinned on the GPU), with what they cost the thread issuing them.
    SkinnedMeshDraw& skinnedDraw() { return skinned_; }
    // The shots' effects drawn in screen passes; null: none.
    // drawn with the effects atlas's sprites.
    void setEffects(const EffectsSystem* effects, GlSprites* sprites) {
        effectsSource_ = effects;
        sprites_ = sprites;
    }
    // Sprites of effects and particles drawn this frame.
    int spriteCount() const { return spritesDrawn_; }
    // Whether static renderers are merged into their cells' draws (on by default; off, each is its own).
    void setStaticBatching(bool on) { staticBatching_ = on; }
    const StaticBatches* staticBatches() const { return batches_.get(); }
    // Whether the merged pieces' shadow depth is kept between frames (on by default; off, it is drawn
    // every frame as what moves is).
    void setShadowCaching(bool on) { shadowCaching_ = on; }

  private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        float radius = 0; ///< of a sphere about the mesh's origin holding every vertex
    };
    struct Program {
        GLuint id = 0;
        GLint viewProj = -1, model = -1, normalMatrix = -1, color = -1, lit = -1, projMatrix = -1,
              localScale = -1, reflection = -1, turn = -1, sky = -1, tint = -1, exposure = -1, sunDir = -1,
              meshSize = -1, tile = -1, textured = -1, mainTex = -1, pictures = -1, scene = -1;
        LightingUniforms lighting;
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
    // One material of one item, ready to draw; or, `merged`, the pieces in view of one group of a cell
    // of static pieces (ranges_[firstRange, firstRange + rangeCount)).
    struct DrawRecord {
        float distance;
        std::uint32_t item, material; ///< merged: the cell's and the group's index
        bool merged = false;
        std::uint32_t firstRange = 0, rangeCount = 0;
        bool flashLit = false; ///< within reach of a muzzle flash's light (else drawn without them)
    };

    // The lit programs built for one shadow setup (lightingDefines).
    struct LitPrograms {
        Program lit, mirror, merged;
    };
    bool buildProgram(Program& program, const char* name, const char* vertex, const char* fragment, bool lit,
                      const std::string& defines = "");
    // Built on first use; null (with an error line) when they cannot be.
    LitPrograms* litPrograms(int cascades, int taps, bool pointLights);
    struct VertexAttribute {
        GLuint index;
        GLint size; ///< floats
        std::size_t offset;
    };
    // Buffers of interleaved vertices `stride` bytes apart and their triangles.
    static GpuMesh upload(const void* vertices, std::size_t vertexBytes, GLsizei stride,
                          const std::vector<std::uint32_t>& indices,
                          std::initializer_list<VertexAttribute> attributes);
    GpuMesh upload(const MeshData& data);
    GpuMesh upload(const std::vector<MergedVertex>& vertices, const std::vector<std::uint32_t>& indices);
    int pictureLayer(const Material& material);
    void buildPictures();
    static void release(GpuMesh& mesh);
    // The renderer's mesh on the GPU, round primitives with the segments their size placed by
    // `localToWorld` calls for.
    const GpuMesh* meshFor(const Renderer& renderer, const Mat4& localToWorld);
    Target* targetFor(const std::shared_ptr<RenderTexture>& texture);
    GLuint colorTextureOf(const std::shared_ptr<Texture>& texture);
    GLuint textureOf(const std::shared_ptr<Texture>& texture);
    static void release(Target& target);
    void ensureSceneTarget(int width, int height);
    void ensureShadowMap(int size, int cascades);
    void drawShadows(const RenderSystem& system, const RenderPass& pass);
    // The static pieces' depth, kept between frames for one cascade: a window of the sun's grid of the
    // cascade's texel size, held in `texture` (ShadowWindow.h), its depths over `depthRange` metres
    // along the rays about `depthCentre`, as drawn for the layers `mask` and the cells' versions.
    struct ShadowCache {
        ShadowWindow window;
        GLuint texture = 0, fbo = 0;
        float texel = 0, depthCentre = 0, depthRange = 1;
        std::uint32_t mask = 0;
        std::vector<std::uint64_t> cellVersions;
    };
    static constexpr int kMaxShadowCascades = 2;
    const ShadowCache* updateShadowCache(int cascade, const SunGrid& sun, Vec3 eye, const TexelRect& live,
                                         float reach);
    void drawStaticCasters(const Mat4& view, Vec2 extent);
    static void release(ShadowCache& cache);
    void drawSky(const RenderPass& pass, const Material* sky);
    void bakeSky();
    Mat4 modelOf(const DrawItem& item) const;
    void collect(const RenderSystem& system, const RenderPass& pass, Vec3 eye, const FrameLighting& lighting);
    bool isMerged(std::uint32_t item) const { return staticBatching_ && batches_ && batches_->merged(item); }
    void uploadCells();
    // Draws the stretches of the bound vertex array's indices in one call; the triangles drawn.
    long drawRanges(std::span<const StaticBatches::IndexRange> ranges);
    void setSurface(const Program& p, const Material& material, bool particle, bool tiled);
    void drawRecords(const RenderSystem& system, const RenderPass& pass, const std::vector<DrawRecord>& list);
    // A query counting the pixels of one of the watched item's draws in the camera's pass this frame.
    GLuint watchQuery(const Renderer& renderer, int cameraId);

    bool ready_ = false;
    SkinnedMeshDraw skinned_;
    SkinnedMeshDraw::View skinnedView_; ///< the current colour pass's, for the characters it draws
    std::map<std::tuple<int, int, bool>, LitPrograms> litPrograms_; // by cascades, taps, point lights
    LitPrograms* shading_ = nullptr;                                // the current pass's
    // The current pass's without the point lights, for what no flash reaches: the same light there at
    // much less cost a pixel.
    LitPrograms* flashless_ = nullptr;
    Program sky_, skyBake_, lines_, depth_, double_;
    GLuint skyMap_ = 0;     ///< the sky's gradient and clouds by azimuth and elevation, drawn once
    GpuMesh primitives_[6]; // by PrimitiveKind, Cube..Quad; round ones at full detail (the sky's dome)
    std::map<std::pair<PrimitiveKind, int>, GpuMesh> rounds_;          // round primitives by segments, fewer
    std::map<std::tuple<float, float, float, int>, GpuMesh> capsules_; // by size and segments
    std::unordered_map<const Renderer*, TriangleMesh> triangleMeshes_;
    std::unique_ptr<StaticBatches> batches_;
    // By cell, as of the version beside it: its surfaces, and its casters' bare positions.
    struct CellMesh {
        GpuMesh surface, casters;
    };
    std::vector<CellMesh> cellMeshes_;
    // The merged records' stretches of their cells' indices, and the same as glMultiDrawElements takes.
    std::vector<StaticBatches::IndexRange> ranges_, shadowRanges_;
    std::vector<std::uint32_t> pieces_; // a group's or a cell's pieces in view
    std::vector<GLsizei> rangeCounts_;
    std::vector<const void*> rangeOffsets_;
    // Watched items' queries by renderer and camera: one per draw of the frame they were issued in.
    struct Watch {
        std::uint64_t frame = 0;
        std::vector<GLuint> queries;
        std::size_t used = 0;
    };
    std::map<std::pair<const Renderer*, int>, Watch> watches_;
    std::vector<std::uint64_t> cellVersions_;
    bool staticBatching_ = true;
    // The merged pieces' pictures, all of one size, in one array texture: layer 0 is white, layer k + 1
    // is pictureSources_[k]. Built again when a picture joins.
    std::vector<std::weak_ptr<ImageTexture>> pictureSources_;
    GLuint pictures_ = 0;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    bool picturesChanged_ = false;
    std::uint32_t passMask_ = ~0u; // the current pass's camera's culling mask
    std::unordered_map<const Texture*, Target> targets_;
    GlTextures textures_;
    std::unique_ptr<GlEffects> effects_;
    const EffectsSystem* effectsSource_ = nullptr;
    GlSprites* sprites_ = nullptr;
    int spritesDrawn_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint emptyVao_ = 0; ///< for programs that make their own vertices
    std::vector<float> lineScratch_;
    GLuint blackTexture_ = 0;
    GLuint whiteTexture_ = 0;
    const Shader* mirrorShader_ = nullptr;
    const Shader* particleShader_ = nullptr;
    int screenWidth_ = 1, screenHeight_ = 1;
    int sceneWidth_ = 1, sceneHeight_ = 1;
    // The screen passes' off-screen target when the 3D view is drawn at a reduced scale.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneFboWidth_ = 0, sceneFboHeight_ = 0;
    bool scaled_ = false;
    bool doubled_ = false; ///< the view at half the window's size, each pixel over 2 x 2 of the window's
    // The sun's shadow map: the cascades side by side in one depth texture.
    GLuint shadowFbo_ = 0, shadowTexture_ = 0, noShadowTexture_ = 0;
    int shadowSize_ = 0, shadowCascades_ = 0;
    bool shadowsDrawn_ = false;
    ShadowCache shadowCaches_[kMaxShadowCascades];
    std::vector<TexelRect> exposed_;
    std::vector<ShadowWindow::Stored> stored_;
    long staticShadowTexels_ = 0;
    bool shadowCaching_ = true;
    QualitySettings quality_;
    QualityProfile profile_;
    FrameLighting lighting_;
    Frustum frustum_; ///< the pass's view
    // Whether a sphere lies in the pass's view and, where the haze cuts, not wholly beyond it.
    bool inView(Vec3 centre, float radius, Vec3 eye) const;
    std::vector<DrawRecord> opaque_, transparent_, inFront_; // inFront_: drawnInFront() ones, screen passes
    int culled_ = 0;
    bool hadScreenPass_ = false;
    Mat4 lastScreenViewProj_;
    std::uint64_t frame_ = 0;
    int passes_ = 0, draws_ = 0, shadowDraws_ = 0;
    long triangles_ = 0, shadowTriangles_ = 0;
};

} // namespace gw::gl
