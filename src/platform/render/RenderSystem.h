#pragma once
// The engine's rendering stage. render() draws every enabled camera on an active object in ascending
// depth; each camera pass first calls the "about to draw" callbacks of the renderers it sees (see
// Renderer.h), then records its draw list: the pass (camera, target, clear, matrices, culling winding,
// pixel lights) and one item per visible renderer with at least one material. Nested passes (a mirror
// rendering its reflection camera from a callback) are recorded, and handed to the backend, before
// the pass that uses them. The list holds everything drawn this frame and is cleared when the next
// frame starts. Headless there is no backend: everything is computed and nothing is drawn, unless the
// list is switched off (a headless game run, where no one reads it): then passes still run their
// callbacks and create their target textures, and nothing is recorded.
//
// Render settings belong to a scene (the sky box material); the quality settings and the culling
// winding are the engine's. Particle systems are stepped after the late per-frame calls.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

namespace gw {

class Scene;
class ParticleSystem;
struct Frustum;

struct RenderSettings {
    MaterialPtr skybox; ///< drawn by cameras that clear to the sky box and have none of their own
};

// How much the window build spends on a frame: Low draws no sun shadows and few effects, Medium one
// shadow cascade, High two cascades with wider filtering and sharper textures at grazing angles.
enum class QualityLevel { Low, Medium, High };

struct QualitySettings {
    int pixelLightCount = 4; ///< lights drawn per pixel, the rest per vertex [Limit: >= 0]
    QualityLevel level = QualityLevel::Medium;
    float renderScale = 1; ///< share of the window's width and height the 3D view is drawn at [0.5..1]
};

struct RenderPass {
    Handle<Camera> camera;
    int cameraId = 0;
    std::shared_ptr<RenderTexture> target; ///< null: the screen
    CameraClearMode clearMode = CameraClearMode::Skybox;
    Color background;
    MaterialPtr sky; ///< the sky drawn when clearing to the sky box; null: none
    Mat4 worldToCamera;
    Mat4 projection;
    bool invertCulling = false; ///< front faces are the clockwise ones
    int pixelLightCount = 0;
    bool drawFlares = false;
    std::uint32_t firstItem = 0; ///< into RenderSystem::drawItems()
    std::uint32_t itemCount = 0;
};

struct DrawItem {
    Handle<Renderer> renderer;
    Mat4 localToWorld;
    std::uint32_t firstMaterial = 0; ///< into RenderSystem::drawMaterials(); empty entries left out
    std::uint32_t materialCount = 0;
    bool watched = false; ///< its object has an "about to draw" callback (RenderSystem::hiddenLastFrame)
};

// What turns passes into pixels (the window build's OpenGL backend).
class RenderBackend {
  public:
    virtual ~RenderBackend() = default;
    // Called as each pass is recorded, with its materials' values as they are at that moment.
    virtual void drawPass(const class RenderSystem& system, const RenderPass& pass) = 0;
    // Whether the watched item of this renderer was drawn by the camera last frame and every pixel of
    // it lay behind what was drawn before it; false when not known.
    virtual bool hiddenLastFrame(const Renderer& renderer, int cameraId) const {
        (void)renderer;
        (void)cameraId;
        return false;
    }
};

class RenderSystem : public EngineSystem {
  public:
    RenderSystem();
    ~RenderSystem() override;

    void frameStart() override;
    void afterLateUpdate(float dt) override;
    void render() override;
    void sceneUnloaded(Scene& scene) override;

    // One camera pass now (Camera::render). Passes nest up to kMaxNesting deep; deeper ones are
    // refused with an error line.
    void renderCamera(Camera& camera);
    static constexpr int kMaxNesting = 8;
    Camera* currentCamera() const { return current_; }

    RenderSettings& settings(const Scene& scene);
    RenderSettings& activeSettings(); // the active scene's
    QualitySettings& quality() { return quality_; }
    bool invertCulling() const { return invertCulling_; }
    void setInvertCulling(bool invert) { invertCulling_ = invert; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height); ///< [Limit: > 0]; otherwise an error line, unchanged

    // This frame's draw list.
    const std::vector<RenderPass>& passes() const { return passes_; }
    const std::vector<DrawItem>& drawItems() const { return items_; }
    const std::vector<MaterialPtr>& drawMaterials() const { return materials_; }
    void setBackend(RenderBackend* backend) { backend_ = backend; }
    bool hasBackend() const { return backend_ != nullptr; }
    // Whether the camera drew the renderer last frame wholly hidden behind other things (only what has
    // an "about to draw" callback is watched): a receiver may then keep what it made for it last time
    // (a mirror's reflection). False without a backend or when the backend cannot tell.
    bool hiddenLastFrame(const Renderer& renderer, const Camera& camera) const {
        return backend_ && backend_->hiddenLastFrame(renderer, camera.instanceId());
    }
    // The particle systems stepped each frame (entries may be null: gone since the frame started).
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
    // Whether passes are recorded while no backend draws them (on by default: tests and tools read them).
    void setRecordWithoutBackend(bool record) { recordWithoutBackend_ = record; }
    bool recordsWithoutBackend() const { return recordWithoutBackend_; }
    // Whether passes are drawn or recorded at all: false in a headless game run, where work that serves
    // only the picture (a wheel's spin) need not be done.
    bool drawsPictures() const { return backend_ || recordWithoutBackend_; }

  private:
    friend class Camera;
    friend class Renderer;
    friend class ParticleSystem;
    template <class T> void add(std::vector<T*>& list, T& item);
    template <class T> void remove(std::vector<T*>& list, T& item);
    template <class T> static void compact(std::vector<T*>& list);
    // The "about to draw" callbacks of a renderer in the camera's view.
    void notifyReceivers(Renderer& renderer, const Frustum& view, bool records);
    bool hasReceiver(Renderer& renderer);
    void recordPass(Camera& camera, const std::vector<Renderer*>& visible);

    std::vector<Camera*> cameras_;     // null once gone; compacted when a frame starts
    std::vector<Renderer*> renderers_; // likewise
    std::vector<ParticleSystem*> particles_;
    bool gaps_ = false; // an entry of the three lists was nulled since they were last compacted
    std::vector<Camera*> cameraOrder_;
    std::vector<std::vector<Renderer*>> visible_; // per nesting level, reserved once
    int nesting_ = 0;
    Camera* current_ = nullptr;
    std::vector<RenderPass> passes_;
    std::vector<DrawItem> items_;
    std::vector<MaterialPtr> materials_;
    std::unordered_map<const Scene*, RenderSettings> settings_;
    QualitySettings quality_;
    bool invertCulling_ = false;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    RenderBackend* backend_ = nullptr;
    bool recordWithoutBackend_ = true;
};

template <class T> void RenderSystem::add(std::vector<T*>& list, T& item) {
    if (item.system_) return;
    item.system_ = this;
    item.systemSlot_ = list.size();
    list.push_back(&item);
}

// Nulls the entry so a walk in progress keeps its indices. The item knows its place: a scene's end
// takes out every renderer, which a search of the list made quadratic.
template <class T> void RenderSystem::remove(std::vector<T*>& list, T& item) {
    if (item.systemSlot_ < list.size() && list[item.systemSlot_] == &item) {
        list[item.systemSlot_] = nullptr;
        gaps_ = true;
    }
    item.system_ = nullptr;
}

// The current engine's rendering pieces, for game code.
RenderSystem& renderSystem();
RenderSettings& renderSettings(); // the active scene's
QualitySettings& qualitySettings();

} // namespace gw
