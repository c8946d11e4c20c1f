/*
 * Draws a planar mirror when a camera is about to render its surface. A disabled helper camera
 * takes the viewer's settings and its view reflected in the surface's plane, renders into a
 * texture, and the surface's materials get that texture with the matrix that looks it up. Helper
 * cameras are kept per viewing camera, while one texture serves them all. The pixel light count,
 * the culling direction and the rendering flag are shared state, changed for the nested render and
 * put back afterwards. onDisable frees the texture and the cameras, and the next draw builds them
 * again.
 */
#include "camera/MirrorReflection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

// Shared by all mirrors, because the nested render can reach other mirrors' onWillRenderObject.
// Each return after it is set must clear it first, or no mirror would draw again.
bool MirrorReflection::s_InsideRendering = false;

namespace {

// Clip space to clip space: the part of the view the surface covers on screen stretched over the whole
// view; no change when part of it lies behind the camera.
gw::Mat4 screenCrop(const gw::Mat4& viewProjection, const gw::Renderer& surface) {
    const gw::Mesh& mesh = surface.mesh();
    gw::Vec3 lo = mesh.size * -0.5f, hi = mesh.size * 0.5f;
    if (mesh.kind == gw::PrimitiveKind::Plane) lo.y = hi.y = 0;
    if (mesh.kind == gw::PrimitiveKind::Quad) lo.z = hi.z = 0;
    // Real vertices replace the box centred on the origin, since a triangle mesh may sit off
    // centre; an empty one keeps the box.
    if (mesh.kind == gw::PrimitiveKind::Triangles && !mesh.vertices.empty()) {
        lo = hi = mesh.vertices.front();
        for (const gw::Vec3& v : mesh.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    }
    const gw::Mat4 toClip = viewProjection * surface.transform().localToWorld();
    // The inverted start makes an off-screen surface come out with no width: x from 2 to 3 leaves
    // x0 at 1 and x1 is clamped to 1, so the size test below returns identity.
    float x0 = 1, x1 = -1, y0 = 1, y1 = -1;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner choose low or high per axis: 5, binary 101, takes hi.x, lo.y
        // and hi.z.
        const gw::Vec4 c = toClip * gw::Vec4{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                                             corner & 4 ? hi.z : lo.z, 1};
        // Dividing by a w near zero or negative would throw the corner far off or to the wrong
        // side, so the crop is given up.
        if (c.w <= 1e-4f) return gw::Mat4::identity();
        x0 = std::min(x0, c.x / c.w);
        x1 = std::max(x1, c.x / c.w);
        y0 = std::min(y0, c.y / c.w);
        y1 = std::max(y1, c.y / c.w);
    }
    x0 = std::max(x0, -1.0f);
    y0 = std::max(y0, -1.0f);
    x1 = std::min(x1, 1.0f);
    y1 = std::min(y1, 1.0f);
    if (x1 - x0 < 1e-3f || y1 - y0 < 1e-3f) return gw::Mat4::identity();
    gw::Mat4 crop = gw::Mat4::identity();
    // Maps x0 to -1 and x1 to 1. For 0 to 0.5 the scale is 4 and the shift -1, so 0 becomes -1 and
    // 0.5 becomes 1. The shift sits in the w column so that it survives the perspective divide.
    crop.setRow(0, {2 / (x1 - x0), 0, 0, -(x1 + x0) / (x1 - x0)});
    crop.setRow(1, {0, 2 / (y1 - y0), 0, -(y1 + y0) / (y1 - y0)});
    return crop;
}

} // namespace

void MirrorReflection::onWillRenderObject() {
    gw::Renderer* rend = object().getComponent<gw::Renderer>();
    if (!isEnabled() || !rend || !rend->sharedMaterial() || !rend->isEnabled()) return;
    const gw::RenderSystem& render = gw::renderSystem();
    gw::Camera* cam = gw::Camera::current();
    if (!cam) return;
    // Also stops a mirror seen in another mirror's reflection from reflecting again.
    if (s_InsideRendering) return;
    s_InsideRendering = true;

    const gw::Vec3 pos = transform().position();
    // Local up is the side that reflects, and the mirror plane passes through the object's origin.
    const gw::Vec3 normal = transform().up();
    // Seen from behind, its face is turned away; from far off, or while walls hid it from this camera
    // last frame, the last reflection serves.
    const gw::Vec3 toCamera = cam->transform().position() - pos;
    const gw::Vec3 size = gw::scale(rend->mesh().size, transform().lossyScale());
    // The refresh distance grows with the mirror: with m_RefreshDistance at 10 and a longest side
    // of 2, redrawing stops beyond 20 units. A mirror without a texture yet is drawn at any
    // distance, as there is no earlier picture to keep.
    const float extent = std::max({std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)});
    if (gw::dot(toCamera, normal) <= 0 ||
        (m_ReflectionTexture &&
         (toCamera.length() > m_RefreshDistance * extent || render.hiddenLastFrame(*rend, *cam)))) {
        s_InsideRendering = false;
        return;
    }
    gw::Camera& reflectionCamera = CreateMirrorObjects(*cam);

    gw::QualitySettings& quality = gw::qualitySettings();
    const int oldPixelLightCount = quality.pixelLightCount;
    if (m_DisablePixelLights) quality.pixelLightCount = 0;

    UpdateCameraModes(*cam, &reflectionCamera);

    // Points on the plane satisfy dot(normal, p) + d = 0, so the offset moves the plane outwards
    // along the normal. CameraSpacePlane applies the same offset, which keeps the clip plane on
    // the reflecting plane.
    const float d = -gw::dot(normal, pos) - m_ClipPlaneOffset;
    const gw::Vec4 reflectionPlane{normal, d};
    gw::Mat4 reflection = gw::Mat4::zero();
    CalculateReflectionMatrix(reflection, reflectionPlane);
    const gw::Vec3 oldpos = cam->transform().position();
    const gw::Vec3 newpos = reflection.transformPoint(oldpos);
    // World points are reflected first and then seen through the viewer's own view. This must be
    // set before CameraSpacePlane, which reads the matrix back from the reflection camera.
    reflectionCamera.setWorldToCameraMatrix(cam->worldToCameraMatrix() * reflection);

    // Near plane on the mirror plane, so nothing behind the mirror shows in the reflection.
    const gw::Vec4 clipPlane = CameraSpacePlane(reflectionCamera, pos, normal, 1.0f);
    gw::Mat4 projection = cam->projectionMatrix();
    CalculateObliqueMatrix(projection, clipPlane);
    // Only what shows in the mirror is drawn: the view narrowed to the surface's place on the camera's
    // screen, which then fills the texture.
    const gw::Mat4 crop = screenCrop(cam->projectionMatrix() * cam->worldToCameraMatrix(), *rend);
    reflectionCamera.setProjectionMatrix(crop * projection);

    // Bit 4 is cleared whatever m_ReflectLayers holds, so that layer stays out of the reflection.
    reflectionCamera.setCullingMask(~(1u << 4) & m_ReflectLayers);
    reflectionCamera.setTargetTexture(m_ReflectionTexture);

    // A mirrored view flips the winding of every triangle.
    gw::RenderSystem& renderSystem = gw::renderSystem();
    renderSystem.setInvertCulling(true);
    reflectionCamera.transform().setPosition(newpos);
    const gw::Vec3 euler = cam->transform().eulerAngles();
    reflectionCamera.transform().setEulerAngles({0, euler.y, euler.z});
    reflectionCamera.render();
    reflectionCamera.transform().setPosition(oldpos);
    renderSystem.setInvertCulling(false);

    const auto& materials = rend->sharedMaterials();
    for (const gw::MaterialPtr& mat : materials)
        if (mat && mat->hasProperty("_ReflectionTex")) mat->setTexture("_ReflectionTex", m_ReflectionTexture);

    // Surface positions (scale divided out) through the drawing camera to texture coordinates.
    const gw::Mat4 scaleOffset =
        gw::Mat4::translation({0.5f, 0.5f, 0.5f}) * gw::Mat4::scaling({0.5f, 0.5f, 0.5f});
    const gw::Vec3 scale = transform().lossyScale();
    const gw::Mat4 mtx =
        transform().localToWorld() * gw::Mat4::scaling({1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z});
    // Needs the very crop used for the render, or the picture would slide and stretch on the
    // surface. scaleOffset turns -1 to 1 into 0 to 1.
    const gw::Mat4 projMatrix =
        scaleOffset * crop * cam->projectionMatrix() * cam->worldToCameraMatrix() * mtx;
    for (const gw::MaterialPtr& mat : materials)
        if (mat) mat->setMatrix("_ProjMatrix", projMatrix);

    if (m_DisablePixelLights) quality.pixelLightCount = oldPixelLightCount;
    s_InsideRendering = false;
}

void MirrorReflection::onDisable() {
    if (m_ReflectionTexture) {
        m_ReflectionTexture->destroy();
        m_ReflectionTexture.reset();
    }
    // A helper camera may already be gone, leaving an empty handle in the map.
    for (auto& [id, reflectionCamera] : m_ReflectionCameras)
        if (reflectionCamera) engine().destroy(reflectionCamera->object());
    m_ReflectionCameras.clear();
}

gw::Camera& MirrorReflection::CreateMirrorObjects(gw::Camera& currentCamera) {
    // A changed m_TextureSize takes effect at the next reflection drawn: the old texture is
    // destroyed before its replacement is made.
    if (!m_ReflectionTexture || m_OldReflectionTextureSize != m_TextureSize) {
        if (m_ReflectionTexture) m_ReflectionTexture->destroy();
        m_ReflectionTexture = std::make_shared<gw::RenderTexture>(m_TextureSize, m_TextureSize, 16);
        m_ReflectionTexture->setName("__MirrorReflection" + std::to_string(instanceNumber()));
        m_ReflectionTexture->setPowerOfTwo(true);
        m_OldReflectionTextureSize = m_TextureSize;
    }

    auto found = m_ReflectionCameras.find(currentCamera.instanceId());
    // An entry whose camera was destroyed falls through, and the new camera overwrites it below.
    if (found != m_ReflectionCameras.end() && found->second) return *found->second;

    gw::Object& go = engine().createObject("Mirror Refl Camera id" + std::to_string(instanceNumber()) +
                                           " for " + std::to_string(currentCamera.instanceId()));
    gw::Camera& reflectionCamera = go.addComponent<gw::Camera>();
    // UpdateCameraModes copies the viewer's sky into this component and skips the sky when it is
    // absent.
    go.addComponent<gw::SkyBox>();
    go.addComponent<gw::FlareLayer>();
    reflectionCamera.setEnabled(false); // drawn only when the mirror asks
    go.transform().setPositionAndRotation(transform().position(), transform().rotation());
    m_ReflectionCameras[currentCamera.instanceId()] = gw::Handle<gw::Camera>(reflectionCamera);
    return reflectionCamera;
}

// Runs before each reflection is drawn, so changes to the viewer's background or lens carry over.
// A viewer in skybox mode without a sky material switches the helper's sky off, so that an earlier
// one does not linger.
void MirrorReflection::UpdateCameraModes(const gw::Camera& src, gw::Camera* dest) {
    if (!dest) return;
    dest->setClearMode(src.clearMode());
    dest->setBackgroundColor(src.backgroundColor());
    if (src.clearMode() == gw::CameraClearMode::Skybox) {
        const gw::SkyBox* sky = src.object().getComponent<gw::SkyBox>();
        gw::SkyBox* mysky = dest->object().getComponent<gw::SkyBox>();
        if (mysky) {
            if (!sky || !sky->material()) {
                mysky->setEnabled(false);
            } else {
                mysky->setEnabled(true);
                mysky->setMaterial(sky->material());
            }
        }
    }
    dest->setFarClipPlane(src.farClipPlane());
    dest->setNearClipPlane(src.nearClipPlane());
    dest->setOrthographic(src.orthographic());
    dest->setFieldOfView(src.fieldOfView());
    dest->setAspect(src.aspect());
    dest->setOrthographicSize(src.orthographicSize());
}

// Moves a point by twice its distance along the normal, which must have unit length. For the plane
// (0, 1, 0, -2), a floor at height 2, row 1 is (0, -1, 0, 4), so height 5 goes to -1.
void MirrorReflection::CalculateReflectionMatrix(gw::Mat4& reflectionMat, gw::Vec4 plane) {
    const float a = plane.x, b = plane.y, c = plane.z, d = plane.w;
    reflectionMat.setRow(0, {1 - 2 * a * a, -2 * a * b, -2 * a * c, -2 * a * d});
    reflectionMat.setRow(1, {-2 * a * b, 1 - 2 * b * b, -2 * b * c, -2 * b * d});
    reflectionMat.setRow(2, {-2 * a * c, -2 * b * c, 1 - 2 * c * c, -2 * c * d});
    reflectionMat.setRow(3, {0, 0, 0, 1});
}

// Returns the plane in the camera's space, normal in xyz and offset in w. A sideSign of 1 keeps
// the side the normal points to, -1 the other.
gw::Vec4 MirrorReflection::CameraSpacePlane(const gw::Camera& cam, gw::Vec3 pos, gw::Vec3 normal,
                                            float sideSign) const {
    const gw::Vec3 offsetPos = pos + normal * m_ClipPlaneOffset;
    const gw::Mat4 m = cam.worldToCameraMatrix();
    const gw::Vec3 cpos = m.transformPoint(offsetPos);
    const gw::Vec3 cnormal = m.transformDirection(normal).normalized() * sideSign;
    return {cnormal, -gw::dot(cpos, cnormal)};
}

void MirrorReflection::CalculateObliqueMatrix(gw::Mat4& projection, gw::Vec4 clipPlane) {
    // The view-space position of the far corner of the frustum on the side the clip plane faces.
    const gw::Vec4 q = projection.inverse() * gw::Vec4{sgn(clipPlane.x), sgn(clipPlane.y), 1.0f, 1.0f};
    // Scaled so that c dot q is 2. As w is 1 at that corner, the new depth there is 2 - 1 = 1,
    // still on the far plane.
    const gw::Vec4 c = clipPlane * (2.0f / gw::dot(clipPlane, q));
    // Depth becomes c dot p minus w, so points on the clip plane land at -w, the near limit of a
    // clip range from -w to w.
    projection.setRow(2, c - projection.row(3));
}

float MirrorReflection::sgn(float a) {
    if (a > 0.0f) return 1.0f;
    if (a < 0.0f) return -1.0f;
    // Zero puts the corner midway along that axis when the plane does not tilt that way.
    return 0.0f;
}
