#include "camera/MirrorReflection.h"
#include "platform/math/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace {

using namespace gw;

TEST(MirrorMathTest, ReflectionMatrixMirrorsPointsAboutThePlane) {
    const float r = 1.0f / std::sqrt(2.0f);
    struct Case {
        Vec4 plane;
        Vec3 point, mirrored;
    };
    const Case cases[] = {
        {{0, 1, 0, -2}, {1, 5, 3}, {1, -1, 3}},          // y = 2
        {{0, 0, -1, -0.07f}, {0, 1, -5}, {0, 1, 4.86f}}, // z = -0.07, normal -Z
        {{r, r, 0, 0}, {1, 0, 0}, {0, -1, 0}},           // x + y = 0
        {{1, 0, 0, 0}, {0, 7, 7}, {0, 7, 7}},            // on the plane
    };
    for (const Case& c : cases) {
        Mat4 m = Mat4::zero();
        MirrorReflection::CalculateReflectionMatrix(m, c.plane);
        EXPECT_TRUE(test::near(m.transformPoint(c.point), c.mirrored));
        EXPECT_TRUE(test::near((m * m).transformPoint(c.point), c.point)); // reflecting twice is no change
        EXPECT_EQ(m.row(3), (Vec4{0, 0, 0, 1}));
    }
}

TEST(MirrorMathTest, SgnIsTheSignOrZero) {
    EXPECT_EQ(MirrorReflection::sgn(2.5f), 1.0f);
    EXPECT_EQ(MirrorReflection::sgn(-0.001f), -1.0f);
    EXPECT_EQ(MirrorReflection::sgn(0.0f), 0.0f);
}

TEST(MirrorMathTest, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
    const Mat4 original = Mat4::perspective(60, 1.5f, 0.3f, 1000);
    // A tilted plane 5 m ahead in view space; the kept side is the far one.
    const Vec3 n = Vec3{0.3f, -0.2f, 1}.normalized();
    const Vec3 p{0.5f, 0.2f, 5};
    const Vec4 clip{n, -dot(n, p)};
    Mat4 oblique = original;
    MirrorReflection::CalculateObliqueMatrix(oblique, clip);

    const Vec3 t1 = cross(n, Vec3::up()).normalized(), t2 = cross(n, t1);
    for (Vec3 onPlane : {p, p + t1 * 0.7f, p + t2 * -0.4f + t1 * 0.2f})
        EXPECT_NEAR(oblique.transformPoint(onPlane).z, -1.0f, 1e-4f);
    const Vec3 beyond = p + n * 3.0f;
    EXPECT_GT(oblique.transformPoint(beyond).z, -1.0f);
    EXPECT_LT(oblique.transformPoint(beyond).z, 1.0f);
    EXPECT_LT(oblique.transformPoint(p - n * 1.0f).z, -1.0f); // between camera and plane: clipped
    for (int row : {0, 1, 3})
        EXPECT_EQ(oblique.row(row), original.row(row));
}

// What the scene's other objects see when a camera is about to draw them.
class Probe : public Behaviour, public RenderCallbackReceiver {
  public:
    struct Seen {
        std::string camera;
        Vec3 position;
        Vec3 euler;
        bool invertCulling;
        int pixelLights;
    };
    void onWillRenderObject() override {
        Camera* c = Camera::current();
        seen.push_back({c->name(), c->transform().position(), c->transform().eulerAngles(),
                        renderSystem().invertCulling(), qualitySettings().pixelLightCount});
    }
    std::vector<Seen> seen;
};

class MirrorReflectionTest : public test::EngineFixture {
  protected:
    MirrorReflectionTest() {
        cam = &create("Main Camera").addComponent<Camera>();
        cam->transform().setPosition({0, 1, -5});
        mirrorObject = &create("Mirror");
        // The surface faces the camera: its up vector (the mirror normal) is -Z.
        mirrorObject->transform().setRotation(Quat::fromToRotation(Vec3::up(), Vec3::back()));
        surface = &mirrorObject->addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Plane));
        mirrorMaterial = std::make_shared<Material>("Mirror");
        surface->setSharedMaterial(mirrorMaterial);
        mirror = &mirrorObject->addComponent<MirrorReflection>();
    }
    Probe& probe(const char* name, int layer = 0) {
        Object& o = create(name);
        o.setLayer(layer);
        o.transform().setPosition({0, 1, -2});
        o.addComponent<Renderer>().setSharedMaterial(std::make_shared<Material>("Standard"));
        return o.addComponent<Probe>();
    }
    std::string reflectionCameraName(const Camera& drawing) const {
        return "Mirror Refl Camera id" + std::to_string(mirror->instanceNumber()) + " for " +
               std::to_string(drawing.instanceId());
    }
    Camera* reflectionCameraFor(const Camera& drawing) const {
        Object* o = engine.find(reflectionCameraName(drawing));
        return o ? o->getComponent<Camera>() : nullptr;
    }
    std::shared_ptr<RenderTexture> reflectionTexture() const {
        return std::dynamic_pointer_cast<RenderTexture>(mirrorMaterial->getTexture("_ReflectionTex"));
    }
    const std::vector<RenderPass>& passes() { return engine.system<RenderSystem>().passes(); }

    Camera* cam = nullptr;
    Object* mirrorObject = nullptr;
    Renderer* surface = nullptr;
    MaterialPtr mirrorMaterial;
    MirrorReflection* mirror = nullptr;
};

TEST_F(MirrorReflectionTest, ReflectionCameraDrawsFromTheMirroredPositionWithInvertedWinding) {
    cam->transform().setEulerAngles({20, 30, 10});
    Probe& p = probe("Probe");
    qualitySettings().pixelLightCount = 3;
    stepFrames(1);

    Camera* refl = reflectionCameraFor(*cam);
    ASSERT_NE(refl, nullptr);
    EXPECT_FALSE(refl->isEnabled());
    EXPECT_NE(refl->object().getComponent<SkyBox>(), nullptr);
    EXPECT_NE(refl->object().getComponent<FlareLayer>(), nullptr);

    // The probe is seen first from the mirror image of the camera (plane z = -0.07), then by the camera.
    ASSERT_EQ(p.seen.size(), 2u);
    EXPECT_EQ(p.seen[0].camera, reflectionCameraName(*cam));
    EXPECT_TRUE(test::near(p.seen[0].position, {0, 1, 4.86f}));
    EXPECT_TRUE(test::near(p.seen[0].euler, {0, 30, 10}, 1e-3f));
    EXPECT_TRUE(p.seen[0].invertCulling);
    EXPECT_EQ(p.seen[0].pixelLights, 0);
    EXPECT_EQ(p.seen[1].camera, "Main Camera");
    EXPECT_FALSE(p.seen[1].invertCulling);
    EXPECT_EQ(p.seen[1].pixelLights, 3);
    EXPECT_EQ(qualitySettings().pixelLightCount, 3);
    EXPECT_FALSE(renderSystem().invertCulling());
    EXPECT_TRUE(
        test::near(refl->transform().position(), cam->transform().position())); // moved back afterwards

    // Its view is the camera's view of the reflected world: world point x looks like R x to the camera.
    Mat4 r = Mat4::zero();
    MirrorReflection::CalculateReflectionMatrix(r, {0, 0, -1, -0.07f});
    const Vec3 x{0.4f, 1.3f, -2.5f};
    EXPECT_TRUE(test::near(refl->worldToCameraMatrix().transformPoint(x),
                           cam->worldToCameraMatrix().transformPoint(r.transformPoint(x))));
    // And its near plane lies on the mirror plane pushed out by the offset: the world points of that plane
    // (the reflection keeps them where they are) are at NDC z = -1.
    const Mat4 clip = refl->projectionMatrix() * refl->worldToCameraMatrix();
    for (Vec3 onPlane : {Vec3{0.2f, 0.9f, -0.07f}, Vec3{-0.5f, 1.4f, -0.07f}})
        EXPECT_NEAR(clip.transformPoint(onPlane).z, -1.0f, 1e-4f);
    EXPECT_GT(clip.transformPoint({0, 1, -2}).z, -1.0f); // in front of the mirror: drawn in the reflection
    EXPECT_LT(clip.transformPoint({0, 1, 2}).z, -1.0f);  // behind it: clipped

    const RenderPass& reflectionPass = passes().at(0);
    EXPECT_EQ(reflectionPass.cameraId, refl->instanceId());
    EXPECT_EQ(reflectionPass.target, reflectionTexture());
    EXPECT_EQ(reflectionPass.pixelLightCount, 0);
    EXPECT_TRUE(reflectionPass.invertCulling);
}

TEST_F(MirrorReflectionTest, PixelLightsStayOnWhenAskedAndAreRestoredEitherWay) {
    mirror->m_DisablePixelLights = false;
    qualitySettings().pixelLightCount = 2;
    stepFrames(2);
    EXPECT_EQ(passes().at(0).pixelLightCount, 2);
    EXPECT_EQ(qualitySettings().pixelLightCount, 2);
}

TEST_F(MirrorReflectionTest, MaterialsGetTheTextureWhereTheShaderHasItAndTheProjectionAlways) {
    auto plain = std::make_shared<Material>("Standard");
    surface->setSharedMaterials({mirrorMaterial, nullptr, plain});
    mirrorObject->transform().setPosition({0.5f, 0.2f, 0});
    mirrorObject->transform().setLocalScale({2, 3, 2});
    stepFrames(1);

    auto texture = reflectionTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name(), "__MirrorReflection" + std::to_string(mirror->instanceNumber()));
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 256);
    EXPECT_EQ(texture->depthBits(), 16);
    EXPECT_TRUE(texture->isPowerOfTwo());
    EXPECT_FALSE(plain->isSet("_ReflectionTex", ShaderPropertyType::Texture));
    ASSERT_TRUE(plain->isSet("_ProjMatrix", ShaderPropertyType::Matrix));

    // A surface point (local, scale divided out) reads the texture where the reflection camera drew what
    // the camera sees in the mirror there: the view of the point's mirror image, which is the point
    // itself moved across the plane's offset. The surface's corners span the texture.
    const Mat4 proj = mirrorMaterial->getMatrix("_ProjMatrix");
    EXPECT_EQ(plain->getMatrix("_ProjMatrix"), proj);
    const Transform& t = mirrorObject->transform();
    Mat4 mirrored = Mat4::zero();
    const Vec3 normal = t.up();
    MirrorReflection::CalculateReflectionMatrix(
        mirrored, {normal, -dot(normal, t.position()) - mirror->m_ClipPlaneOffset});
    const Camera* refl = reflectionCameraFor(*cam);
    ASSERT_NE(refl, nullptr);
    const Mat4 reflView = refl->projectionMatrix() * refl->worldToCameraMatrix();
    Vec2 lo{1, 1}, hi{0, 0};
    // The corners: the unit plane at the object's scale (2 across, 2 deep).
    for (Vec3 local : {Vec3{0, 0, 0}, Vec3{0.3f, 0, -0.2f}, Vec3{-1, 0, -1}, Vec3{1, 0, -1}, Vec3{-1, 0, 1},
                       Vec3{1, 0, 1}}) {
        const Vec3 world = t.position() + t.rotation() * local;
        const Vec3 ndc = reflView.transformPoint(mirrored.transformPoint(world));
        const Vec3 uv = proj.transformPoint(local);
        EXPECT_NEAR(uv.x, (ndc.x + 1) * 0.5f, 1e-4f);
        EXPECT_NEAR(uv.y, (ndc.y + 1) * 0.5f, 1e-4f);
        lo = {std::min(lo.x, uv.x), std::min(lo.y, uv.y)};
        hi = {std::max(hi.x, uv.x), std::max(hi.y, uv.y)};
    }
    EXPECT_TRUE(test::near(Vec3{lo.x, lo.y, 0}, {0, 0, 0}, 1e-4f));
    EXPECT_TRUE(test::near(Vec3{hi.x, hi.y, 0}, {1, 1, 0}, 1e-4f));
}

TEST_F(MirrorReflectionTest, NoReflectionForADisabledRendererOrOneWithoutMaterial) {
    struct Case {
        const char* what;
        void (*setUp)(Renderer&, const MaterialPtr&);
    };
    const Case cases[] = {
        {"disabled", [](Renderer& r, const MaterialPtr& m) { r.setSharedMaterial(m), r.setEnabled(false); }},
        {"no materials", [](Renderer& r, const MaterialPtr&) { r.setSharedMaterials({}); }},
        {"first material empty",
         [](Renderer& r, const MaterialPtr& m) {
             r.setSharedMaterials({nullptr, m});
         }},
    };
    const int textures = RenderTexture::liveCount();
    for (const Case& c : cases) {
        auto fresh = std::make_shared<Material>("Mirror");
        surface->setEnabled(true);
        c.setUp(*surface, fresh);
        stepFrames(1);
        EXPECT_EQ(reflectionCameraFor(*cam), nullptr) << c.what;
        EXPECT_EQ(passes().size(), 1u) << c.what;
        EXPECT_FALSE(fresh->isSet("_ProjMatrix", ShaderPropertyType::Matrix)) << c.what;
        EXPECT_FALSE(fresh->isSet("_ReflectionTex", ShaderPropertyType::Texture)) << c.what;
        EXPECT_EQ(RenderTexture::liveCount(), textures) << c.what;
    }
    // The same mirror reflects once it has a material again.
    surface->setSharedMaterial(mirrorMaterial);
    stepFrames(1);
    EXPECT_NE(reflectionCameraFor(*cam), nullptr);
}

TEST_F(MirrorReflectionTest, LayerFourIsNeverReflectedWhateverTheMask) {
    Probe& plain = probe("Plain");
    Probe& four = probe("Four", 4);
    Probe& seven = probe("Seven", 7);
    stepFrames(1);
    EXPECT_EQ(plain.seen.size(), 2u);
    EXPECT_EQ(four.seen.size(), 1u); // only the camera itself
    EXPECT_EQ(seven.seen.size(), 2u);
    EXPECT_EQ(reflectionCameraFor(*cam)->cullingMask(), ~(1u << 4));

    mirror->m_ReflectLayers = (1u << 4) | (1u << 0);
    stepFrames(1);
    EXPECT_EQ(plain.seen.size(), 4u);
    EXPECT_EQ(four.seen.size(), 2u);
    EXPECT_EQ(seven.seen.size(), 3u);
    EXPECT_EQ(reflectionCameraFor(*cam)->cullingMask(), 1u << 0);
}

TEST_F(MirrorReflectionTest, SecondCameraGetsItsOwnReflectionCameraAndSharesTheTexture) {
    const int before = RenderTexture::liveCount();
    Camera& second = create("Second Camera").addComponent<Camera>();
    second.setDepth(1);
    second.transform().setPosition({2, 1, -4});
    stepFrames(2);

    Camera* first = reflectionCameraFor(*cam);
    Camera* other = reflectionCameraFor(second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(first, other);
    EXPECT_EQ(first->targetTexture(), other->targetTexture());
    EXPECT_EQ(RenderTexture::liveCount(), before + 1);
    // Frame 2 reuses both: four passes, no new objects.
    EXPECT_EQ(passes().size(), 4u);
    std::vector<Camera*> cameras;
    engine.findObjectsOfType(cameras);
    EXPECT_EQ(cameras.size(), 4u);
}

TEST_F(MirrorReflectionTest, ChangingTheSizeRemakesTheTextureOnTheNextDraw) {
    stepFrames(1);
    auto old = reflectionTexture();
    const int live = RenderTexture::liveCount();
    mirror->m_TextureSize = 128;
    EXPECT_EQ(reflectionTexture(), old);
    stepFrames(1);
    auto remade = reflectionTexture();
    EXPECT_NE(remade, old);
    EXPECT_TRUE(old->isDestroyed());
    EXPECT_EQ(remade->width(), 128);
    EXPECT_EQ(reflectionCameraFor(*cam)->targetTexture(), remade);
    EXPECT_EQ(RenderTexture::liveCount(), live);
    stepFrames(1);
    EXPECT_EQ(reflectionTexture(), remade); // same size: kept
}

TEST_F(MirrorReflectionTest, AMirrorInAnotherMirrorsPassShowsNoReflectionOfItsOwn) {
    // A second mirror facing the first, both in view of the camera and of each other.
    Object& other = create("Mirror 2");
    other.transform().setPosition({1.5f, 1, -3});
    other.transform().setRotation(Quat::fromToRotation(Vec3::up(), Vec3::forward()));
    auto otherMaterial = std::make_shared<Material>("Mirror");
    other.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Plane)).setSharedMaterial(otherMaterial);
    auto& second = other.addComponent<MirrorReflection>();
    // Off to the side between them, in front of both faces.
    cam->transform().setPosition({-3, 1, -1.5f});
    cam->transform().lookAt({0.75f, 0.5f, -1.5f});
    stepFrames(2);

    // One reflection pass per mirror, both for the main camera, none nested.
    ASSERT_EQ(passes().size(), 3u);
    EXPECT_EQ(passes()[2].cameraId, cam->instanceId());
    std::vector<Camera*> cameras;
    engine.findObjectsOfType(cameras);
    EXPECT_EQ(cameras.size(), 3u);
    EXPECT_NE(engine.find("Mirror Refl Camera id" + std::to_string(second.instanceNumber()) + " for " +
                          std::to_string(cam->instanceId())),
              nullptr);
    EXPECT_NE(otherMaterial->getTexture("_ReflectionTex"), nullptr);
}

TEST_F(MirrorReflectionTest, DisablingFreesTheTextureAndTheCamerasAndEnablingStartsAgain) {
    const int before = RenderTexture::liveCount();
    stepFrames(1);
    auto texture = reflectionTexture();
    mirror->setEnabled(false);
    EXPECT_TRUE(texture->isDestroyed());
    EXPECT_EQ(RenderTexture::liveCount(), before);
    stepFrames(1);
    EXPECT_EQ(reflectionCameraFor(*cam), nullptr);
    EXPECT_EQ(passes().size(), 1u);

    mirror->setEnabled(true);
    stepFrames(1);
    EXPECT_NE(reflectionCameraFor(*cam), nullptr);
    EXPECT_NE(reflectionTexture(), texture);
    EXPECT_EQ(RenderTexture::liveCount(), before + 1);
}

} // namespace

// Drawing the scene again costs as much as the view itself: a mirror turned away draws no reflection,
// and one far off (a few pixels on screen) keeps the one it last drew, once it has one.
TEST_F(MirrorReflectionTest, TurnedAwayOrFarOffItDrawsNoNewReflection) {
    const Vec3 size = surface->mesh().size;
    const float far = (mirror->m_RefreshDistance + 1) * std::max({size.x, size.y, size.z});
    struct Step {
        const char* what;
        Vec3 eye;
        std::size_t passes; // the reflection's and the camera's, or the camera's alone
    };
    const Step steps[] = {
        {"far off, never drawn: drawn once", {0, 1, -far}, 2},
        {"far off, drawn before", {0, 1, -far}, 1},
        {"near", {0, 1, -5}, 2},
        {"near, the next frame too", {0, 1, -5}, 2},
        {"behind the mirror", {0, 1, 5}, 1},
    };
    std::shared_ptr<RenderTexture> first;
    for (const Step& s : steps) {
        cam->transform().setPosition(s.eye);
        cam->transform().lookAt({0, 0, 0});
        stepFrames(1);
        EXPECT_EQ(passes().size(), s.passes) << s.what;
        if (!first) first = reflectionTexture();
        EXPECT_EQ(reflectionTexture(), first) << s.what; // the picture it keeps
    }
}
