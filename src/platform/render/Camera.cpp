/*
 * Works out a camera's aspect and matrices on demand and keeps the camera registered with the
 * RenderSystem while it is enabled. Nothing derived is cached, so a changed setting, target or
 * transform shows in the next call, and a value set explicitly wins until it is reset.
 */
#include "platform/render/Camera.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/render/RenderSystem.h"

namespace gw {

namespace {
int nextCameraId = 1; // main thread only
} // namespace

Camera::Camera() : instanceId_(nextCameraId++) {}

Camera::~Camera() {
    // system_ is set only while registered, so this covers a camera destroyed while still in the
    // list.
    if (system_) system_->remove(system_->cameras_, *this);
}

Camera* Camera::current() {
    if (!Engine::hasCurrent()) return nullptr;
    const RenderSystem* system = Engine::current().findSystem<RenderSystem>();
    return system ? system->currentCamera() : nullptr;
}

void Camera::setFieldOfView(float degrees) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too; the
    // previous angle stays.
    if (!(degrees >= 0.01f && degrees <= 179.0f)) {
        Log::error("Camera: field of view " + std::to_string(degrees) + " is outside 0.01..179 degrees");
        return;
    }
    fieldOfView_ = degrees;
}

float Camera::aspect() const {
    if (aspect_) return *aspect_;
    // A destroyed target falls through to the screen's ratio.
    if (target_ && !target_->isDestroyed())
        return static_cast<float>(target_->width()) / static_cast<float>(target_->height());
    if (const RenderSystem* system = engine().findSystem<RenderSystem>())
        return static_cast<float>(system->screenWidth()) / static_cast<float>(system->screenHeight());
    return 16.0f / 9.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
    if (view_) return *view_;
    const Transform& t = transform();
    return Mat4::lookAt(t.position(), t.rotation());
}

Mat4 Camera::projectionMatrix() const {
    if (projection_) return *projection_;
    if (orthographic_) return Mat4::orthographic(orthographicSize_, aspect(), near_, far_);
    return Mat4::perspective(fieldOfView_, aspect(), near_, far_);
}

void Camera::render() { engine().system<RenderSystem>().renderCamera(*this); }

void Camera::onEnable() {
    RenderSystem& system = engine().system<RenderSystem>();
    system.add(system.cameras_, *this);
}

void Camera::onDisable() {
    if (system_) system_->remove(system_->cameras_, *this);
}

} // namespace gw
