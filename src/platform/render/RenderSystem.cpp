#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/Frustum.h"
#include "platform/render/ParticleSystem.h"

namespace gw {

RenderSystem::RenderSystem() {
    // Reserved once so that a nested pass never moves the level list an outer pass is walking.
    visible_.reserve(kMaxNesting);
}

// Components that outlive the system (never the case in a running engine) must not call back.
RenderSystem::~RenderSystem() {
    for (Camera* c : cameras_)
        if (c) c->system_ = nullptr;
    for (Renderer* r : renderers_)
        if (r) r->system_ = nullptr;
    for (ParticleSystem* p : particles_)
        if (p) p->system_ = nullptr;
}

// Only the entries past the first gap move (a city holds thousands of renderers).
template <class T> void RenderSystem::compact(std::vector<T*>& list) {
    const auto gap = std::find(list.begin(), list.end(), nullptr);
    if (gap == list.end()) return;
    const auto first = static_cast<std::size_t>(gap - list.begin());
    list.erase(std::remove(gap, list.end(), nullptr), list.end());
    for (std::size_t i = first; i < list.size(); ++i)
        list[i]->systemSlot_ = i;
}

void RenderSystem::frameStart() {
    if (gaps_) {
        compact(cameras_);
        compact(renderers_);
        compact(particles_);
        gaps_ = false;
    }
    passes_.clear();
    items_.clear();
    materials_.clear();
}

void RenderSystem::afterLateUpdate(float dt) {
    for (std::size_t i = 0, n = particles_.size(); i < n; ++i)
        if (ParticleSystem* p = particles_[i]) p->simulate(dt);
}

void RenderSystem::render() {
    cameraOrder_.clear();
    for (Camera* c : cameras_)
        if (c && c->isActiveAndEnabled()) cameraOrder_.push_back(c);
    std::sort(cameraOrder_.begin(), cameraOrder_.end(), [](const Camera* a, const Camera* b) {
        return a->depth() != b->depth() ? a->depth() < b->depth() : a->instanceId() < b->instanceId();
    });
    // A callback may disable a camera later in the order; it is then skipped.
    for (std::size_t i = 0; i < cameraOrder_.size(); ++i)
        if (cameraOrder_[i]->isActiveAndEnabled()) renderCamera(*cameraOrder_[i]);
}

void RenderSystem::renderCamera(Camera& camera) {
    if (nesting_ >= kMaxNesting) {
        Log::error("RenderSystem: camera passes nested " + std::to_string(kMaxNesting) + " deep; camera \"" +
                   camera.name() + "\" not drawn");
        return;
    }
    const bool records = drawsPictures();
    Camera* outer = current_;
    current_ = &camera;
    const std::size_t level = static_cast<std::size_t>(nesting_++);
    if (visible_.size() <= level) visible_.emplace_back();
    std::vector<Renderer*>& visible = visible_[level];
    visible.clear();
    const std::uint32_t mask = camera.cullingMask();
    if (records) {
        for (Renderer* r : renderers_)
            if (r && r->isVisibleTo(mask)) visible.push_back(r);
    } else {
        // Nothing is drawn or recorded (a headless game run): only the renderers whose objects have a
        // receiver matter, and the receivers are few where renderers are many.
        const auto& receivers = RenderCallbackReceiver::live();
        for (std::size_t i = 0, n = receivers.size(); i < n && i < receivers.size(); ++i) {
            const auto* owner = dynamic_cast<const Component*>(receivers[i]);
            if (!owner || !owner->isActiveAndEnabled()) continue;
            for (const auto& c : owner->object().components()) {
                auto* r = dynamic_cast<Renderer*>(c.get());
                if (r && r->system_ == this && r->isVisibleTo(mask) &&
                    std::find(visible.begin(), visible.end(), r) == visible.end())
                    visible.push_back(r);
            }
        }
    }

    // Receivers are called only for what the camera is about to draw: in its view.
    if (!visible.empty()) {
        const Frustum view =
            Frustum::fromViewProjection(camera.projectionMatrix() * camera.worldToCameraMatrix());
        for (std::size_t i = 0; i < visible.size(); ++i)
            notifyReceivers(*visible[i], view, records);
    }
    if (records) {
        recordPass(camera, visible);
    } else if (const auto& target = camera.targetTexture(); target && !target->isDestroyed()) {
        target->create();
    }

    --nesting_;
    current_ = outer;
}

bool RenderSystem::hasReceiver(Renderer& renderer) {
    Object& object = renderer.object();
    const std::size_t count = object.components().size();
    if (renderer.scannedComponents_ != count) {
        renderer.scannedComponents_ = count;
        renderer.hasReceiver_ = false;
        for (const auto& c : object.components())
            if (dynamic_cast<RenderCallbackReceiver*>(c.get())) renderer.hasReceiver_ = true;
    }
    return renderer.hasReceiver_;
}

void RenderSystem::notifyReceivers(Renderer& renderer, const Frustum& view, bool records) {
    if (!hasReceiver(renderer)) return;
    if (!view.reaches(renderer.mesh(), renderer.transform().localToWorld())) return;
    Object& object = renderer.object();
    const std::size_t count = object.components().size();
    // By index: a callback may add components to the object.
    for (std::size_t i = 0; i < count && i < object.components().size(); ++i) {
        Component* c = object.components()[i].get();
        auto* receiver = dynamic_cast<RenderCallbackReceiver*>(c);
        if (receiver && (records || receiver->calledUnrecorded()) && c->isActiveAndEnabled())
            object.engine().guarded(c, "onWillRenderObject", [receiver] { receiver->onWillRenderObject(); });
    }
}

void RenderSystem::recordPass(Camera& camera, const std::vector<Renderer*>& visible) {
    RenderPass& pass = passes_.emplace_back();
    pass.camera = Handle<Camera>(camera);
    pass.cameraId = camera.instanceId();
    if (const auto& target = camera.targetTexture(); target && !target->isDestroyed()) {
        target->create();
        pass.target = target;
    }
    pass.clearMode = camera.clearMode();
    pass.background = camera.backgroundColor();
    if (pass.clearMode == CameraClearMode::Skybox) {
        const SkyBox* own = camera.object().getComponent<SkyBox>();
        pass.sky = own && own->isEnabled() && own->material() ? own->material() : activeSettings().skybox;
    }
    pass.worldToCamera = camera.worldToCameraMatrix();
    pass.projection = camera.projectionMatrix();
    pass.invertCulling = invertCulling_;
    pass.pixelLightCount = quality_.pixelLightCount;
    const FlareLayer* flares = camera.object().getComponent<FlareLayer>();
    pass.drawFlares = flares && flares->isEnabled();
    pass.firstItem = static_cast<std::uint32_t>(items_.size());

    const std::uint32_t mask = camera.cullingMask();
    for (Renderer* r : visible) {
        if (!r->isVisibleTo(mask)) continue; // turned off by a callback of this pass
        // What is drawn in front belongs to the view of the camera it hangs under (the arms and weapon in
        // the player's view): another camera, a cut scene's, would see it floating where the player is.
        if (r->drawnInFront() && !r->transform().isChildOf(camera.transform())) continue;
        Mat4 place;
        if (!r->placeForDrawing(place)) continue;
        const auto firstMaterial = static_cast<std::uint32_t>(materials_.size());
        for (const MaterialPtr& m : r->sharedMaterials())
            if (m) materials_.push_back(m);
        const auto materialCount = static_cast<std::uint32_t>(materials_.size()) - firstMaterial;
        if (materialCount == 0) continue;
        DrawItem& item = items_.emplace_back();
        item.renderer = Handle<Renderer>(*r);
        item.localToWorld = place;
        item.firstMaterial = firstMaterial;
        item.materialCount = materialCount;
        item.watched = hasReceiver(*r);
    }
    pass.itemCount = static_cast<std::uint32_t>(items_.size()) - pass.firstItem;
    if (backend_) backend_->drawPass(*this, pass);
}

void RenderSystem::sceneUnloaded(Scene& scene) { settings_.erase(&scene); }

RenderSettings& RenderSystem::settings(const Scene& scene) { return settings_[&scene]; }

RenderSettings& RenderSystem::activeSettings() { return settings(Engine::current().activeScene()); }

void RenderSystem::setScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::error("RenderSystem: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is not positive; unchanged");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

RenderSystem& renderSystem() { return Engine::current().system<RenderSystem>(); }
RenderSettings& renderSettings() { return renderSystem().activeSettings(); }
QualitySettings& qualitySettings() { return renderSystem().quality(); }

} // namespace gw
