#pragma once
// Cameras. Every enabled camera on an active object is drawn by the RenderSystem once per frame in
// ascending depth (equal depths in creation order); render() draws one now, enabled or not.
//
// View space looks down +Z (the engine is left-handed) and the projection maps the view to clip space
// with NDC z from -1 (near) to 1 (far). Both matrices follow the camera's settings and transform until
// set explicitly, and again after a reset.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/Component.h"
#include "platform/math/Matrix.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace gw {

class RenderSystem;

enum class CameraClearMode {
    Skybox,     ///< the camera's sky box component if it has an enabled one with a material, else the scene's
    SolidColor, ///< the background colour
    Depth,      ///< depth only, colour kept
    Nothing,
};

// A camera's own sky, drawn instead of the scene's when the camera clears to the sky box.
class SkyBox : public Component {
  public:
    const char* typeName() const override { return "SkyBox"; }
    const MaterialPtr& material() const { return material_; }
    void setMaterial(MaterialPtr material) { material_ = std::move(material); }

  private:
    MaterialPtr material_;
};

// Lets the camera on the same object draw lens flares.
class FlareLayer : public Component {
  public:
    const char* typeName() const override { return "FlareLayer"; }
};

class Camera : public Component {
  public:
    Camera();
    ~Camera() override;
    const char* typeName() const override { return "Camera"; }

    // The camera whose pass is running (during "about to draw" callbacks), else null.
    static Camera* current();

    // Unique per camera for the life of the process, counting from 1.
    int instanceId() const { return instanceId_; }

    float fieldOfView() const { return fieldOfView_; } ///< vertical, degrees
    void setFieldOfView(float degrees);                ///< [Limit: 0.01..179]
    float nearClipPlane() const { return near_; }
    void setNearClipPlane(float distance) { near_ = distance; }
    float farClipPlane() const { return far_; }
    void setFarClipPlane(float distance) { far_ = distance; }
    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool on) { orthographic_ = on; }
    float orthographicSize() const { return orthographicSize_; } ///< half the view height
    void setOrthographicSize(float halfHeight) { orthographicSize_ = halfHeight; }
    // Width over height: the one set, else the target texture's, else the screen's.
    float aspect() const;
    void setAspect(float aspect) { aspect_ = aspect; }
    void resetAspect() { aspect_.reset(); }
    float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }

    CameraClearMode clearMode() const { return clearMode_; }
    void setClearMode(CameraClearMode mode) { clearMode_ = mode; }
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = color; }
    std::uint32_t cullingMask() const { return cullingMask_; } ///< bit per layer
    void setCullingMask(std::uint32_t mask) { cullingMask_ = mask; }
    // Null: the screen.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void setTargetTexture(std::shared_ptr<RenderTexture> texture) { target_ = std::move(texture); }

    Mat4 worldToCameraMatrix() const;
    void setWorldToCameraMatrix(const Mat4& m) { view_ = m; }
    void resetWorldToCameraMatrix() { view_.reset(); }
    Mat4 projectionMatrix() const;
    void setProjectionMatrix(const Mat4& m) { projection_ = m; }
    void resetProjectionMatrix() { projection_.reset(); }

    // Draws this camera now: its receivers' callbacks run and its pass joins this frame's draw list.
    void render();

  protected:
    void onEnable() override;
    void onDisable() override;

  private:
    friend class RenderSystem;
    int instanceId_;
    float fieldOfView_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    bool orthographic_ = false;
    float orthographicSize_ = 5;
    std::optional<float> aspect_;
    float depth_ = 0;
    CameraClearMode clearMode_ = CameraClearMode::Skybox;
    Color background_{0.19f, 0.3f, 0.47f, 0};
    std::uint32_t cullingMask_ = 0xffffffffu;
    std::shared_ptr<RenderTexture> target_;
    std::optional<Mat4> view_;
    std::optional<Mat4> projection_;
    RenderSystem* system_ = nullptr; // set while registered
    std::size_t systemSlot_ = 0;     // its place in the system's list while registered
};

} // namespace gw
