#pragma once
// A planar mirror on the surface's renderable object: whenever a camera is about to draw the surface,
// the scene is drawn again from the camera's mirror image into a texture, with the near plane moved onto
// the mirror plane and the view narrowed to the part of the camera's screen the surface covers (that
// part fills the texture), and the texture and its projection go to the surface's materials
// ("_ReflectionTex", "_ProjMatrix"). The surface's up vector is the mirror's normal. Seen from behind it
// draws none; far off, or hidden from that camera behind other things the frame before, it keeps the one it
// last drew.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"

class MirrorReflection : public gw::Behaviour, public gw::RenderCallbackReceiver {
  public:
    bool m_DisablePixelLights = true;
    std::int32_t m_TextureSize = 256;
    float m_ClipPlaneOffset = 0.07f;
    std::uint32_t m_ReflectLayers = 0xffffffffu; ///< layer 4 is always left out
    // Farther than this many times its own size, the mirror is a few pixels on screen: it keeps the
    // reflection it last drew rather than drawing the scene again every frame.
    float m_RefreshDistance = 32;

    // The reflection serves only a picture: a run that draws nothing (headless) never calls the mirror.
    MirrorReflection() : gw::RenderCallbackReceiver(Calls::WhenDrawn) {}

    const char* typeName() const override { return "MirrorReflection"; }
    void onWillRenderObject() override;

    // Makes or remakes the texture; finds or makes the reflection camera for `currentCamera`.
    gw::Camera& CreateMirrorObjects(gw::Camera& currentCamera);
    static void UpdateCameraModes(const gw::Camera& src, gw::Camera* dest);
    static void CalculateReflectionMatrix(gw::Mat4& reflectionMat, gw::Vec4 plane);
    gw::Vec4 CameraSpacePlane(const gw::Camera& cam, gw::Vec3 pos, gw::Vec3 normal, float sideSign) const;
    static void CalculateObliqueMatrix(gw::Mat4& projection, gw::Vec4 clipPlane);
    static float sgn(float a);

    // The number in the names of the texture and the reflection cameras.
    std::uint32_t instanceNumber() const { return handleId().index; }

  protected:
    void onDisable() override;

  private:
    std::unordered_map<int, gw::Handle<gw::Camera>> m_ReflectionCameras; // by drawing camera's instance id
    std::shared_ptr<gw::RenderTexture> m_ReflectionTexture;
    std::int32_t m_OldReflectionTextureSize = 0;
    static bool s_InsideRendering;
};
