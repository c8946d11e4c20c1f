/*
 * Checks which cameras draw in a frame, in what order, and what each pass holds: visible items,
 * materials, sky, target and culling state. The tests build cameras and plane renderers through
 * the fixture's helpers, step the engine and read the pass and draw lists, which start afresh each
 * frame. Receivers attached to renderers are called before the pass is recorded, so they can
 * change materials or settings for it, or render another camera from inside it. With recording
 * switched off the lists stay empty, and the tests look at the callbacks and at whether targets
 * were created.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

// Records the camera of every "about to draw" call and runs an optional action from inside it.
class DrawRecorder : public Behaviour, public RenderCallbackReceiver {
  public:
    void onWillRenderObject() override {
        // Minus one stands for a call made while no camera is current, so such a call shows up in
        // the list instead of reading through a null pointer.
        seen.push_back(Camera::current() ? Camera::current()->instanceId() : -1);
        // Calling an unset std::function throws, and a recorder may carry no action.
        if (action) action();
    }
    std::vector<int> seen;
    std::function<void()> action;
};

// The same for a receiver whose work serves only the picture being made.
class PictureRecorder : public Behaviour, public RenderCallbackReceiver {
  public:
    PictureRecorder() : RenderCallbackReceiver(Calls::WhenDrawn) {}
    void onWillRenderObject() override { ++calls; }
    int calls = 0;
};

class RenderSystemTest : public test::EngineFixture {
  protected:
    Camera& camera(const char* name, float depth = 0) {
        Camera& c = create(name).addComponent<Camera>();
        c.setDepth(depth);
        return c;
    }
    // Without a material the renderer still counts as visible and its receivers are called, but it
    // adds no draw item.
    Renderer& renderer(const char* name, int layer = 0, bool withMaterial = true) {
        Object& o = create(name);
        o.setLayer(layer);
        Renderer& r = o.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Plane));
        if (withMaterial) r.setSharedMaterial(std::make_shared<Material>("Standard"));
        return r;
    }
    RenderSystem& system() { return engine.system<RenderSystem>(); }
    // Ids come in the order the passes were recorded, so a nested pass stands before the one that
    // caused it.
    std::vector<int> passCameras() {
        std::vector<int> ids;
        for (const RenderPass& p : system().passes())
            ids.push_back(p.cameraId);
        return ids;
    }
    // The objects drawn by pass `index`, by name.
    std::vector<std::string> drawn(std::size_t index) {
        std::vector<std::string> names;
        // A pass holds a slice of the one item list shared by the whole frame: itemCount entries
        // from firstItem. Here at() turns a missing pass into a failed test instead of a stray
        // read.
        const RenderPass& p = system().passes().at(index);
        for (std::uint32_t i = 0; i < p.itemCount; ++i)
            names.push_back(system().drawItems()[p.firstItem + i].renderer->name());
        return names;
    }
};

TEST_F(RenderSystemTest, EnabledCamerasDrawInDepthOrderThenCreationOrder) {
    Camera& late = camera("late", 2);
    Camera& off = camera("off", -5);
    Camera& first = camera("first", -1);
    Camera& tie = camera("tie", 2);
    off.setEnabled(false);
    Object& hidden = create("hidden");
    hidden.addComponent<Camera>();
    hidden.setActive(false);
    stepFrames(1);
    // Depths -1, 2 and 2: "first" leads, and the equal pair keeps its creation order. The disabled
    // camera is left out although its -5 is the lowest depth.
    EXPECT_EQ(passCameras(), (std::vector<int>{first.instanceId(), late.instanceId(), tie.instanceId()}));
    EXPECT_EQ(Camera::current(), nullptr);

    // render() draws a camera now, enabled or not; the list starts afresh every frame.
    stepFrames(1);
    off.render();
    EXPECT_EQ(passCameras().back(), off.instanceId());
    // Three passes from the frame plus the one drawn by hand; those of the frame before are gone.
    EXPECT_EQ(passCameras().size(), 4u);
}

TEST_F(RenderSystemTest, VisibilityFollowsCullingMaskEnabledFlagActiveObjectAndMaterials) {
    Camera& cam = camera("cam");
    // Every layer but 4.
    cam.setCullingMask(~(1u << 4));
    auto& plain = renderer("plain").object().addComponent<DrawRecorder>();
    auto& onLayer4 = renderer("layer4", 4).object().addComponent<DrawRecorder>();
    Renderer& disabled = renderer("disabled");
    auto& disabledSeen = disabled.object().addComponent<DrawRecorder>();
    disabled.setEnabled(false);
    Renderer& inactive = renderer("inactive");
    inactive.object().setActive(false);
    auto& bare = renderer("bare", 0, false).object().addComponent<DrawRecorder>();
    Renderer& someEmpty = renderer("someEmpty");
    // The null slot is skipped: the item counts one material, and firstMaterial leads to the one
    // from slot 1.
    someEmpty.setSharedMaterials({nullptr, std::make_shared<Material>("Standard")});
    stepFrames(1);

    EXPECT_EQ(drawn(0), (std::vector<std::string>{"plain", "someEmpty"}));
    EXPECT_EQ(plain.seen.size(), 1u);
    EXPECT_TRUE(onLayer4.seen.empty());
    EXPECT_TRUE(disabledSeen.seen.empty());
    EXPECT_EQ(bare.seen.size(), 1u); // told it is about to be drawn, but nothing to draw with
    // The offset of 1 picks "someEmpty", the second item drawn.
    const DrawItem& item = system().drawItems()[system().passes()[0].firstItem + 1];
    EXPECT_EQ(item.materialCount, 1u);
    EXPECT_EQ(system().drawMaterials()[item.firstMaterial], someEmpty.sharedMaterials()[1]);

    // A disabled receiver is not called.
    plain.setEnabled(false);
    stepFrames(1);
    EXPECT_EQ(plain.seen.size(), 1u);
}

// Removal nulls a renderer's entry by the place it holds; the next frame closes the gaps and renumbers the
// ones that moved, so a later removal still finds its own entry.
TEST_F(RenderSystemTest, RenderersRemovedOverSeveralFramesLeaveTheOthersDrawnInOrder) {
    camera("cam");
    Renderer* r[6];
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i)
        r[i] = &renderer(names[i]);
    stepFrames(1);
    EXPECT_EQ(drawn(0), (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
    engine.destroy(r[1]->object());
    stepFrames(1);
    EXPECT_EQ(drawn(0), (std::vector<std::string>{"a", "c", "d", "e", "f"}));
    engine.destroy(r[3]->object()); // moved up by one when b's gap closed
    r[2]->setEnabled(false);        // leaves and comes back at the end
    stepFrames(1);
    EXPECT_EQ(drawn(0), (std::vector<std::string>{"a", "e", "f"}));
    r[2]->setEnabled(true);
    engine.destroy(r[5]->object());
    engine.destroy(r[0]->object());
    stepFrames(2);
    // "c" came back behind "f", giving a, e, f, c; taking out "f" and "a" leaves e, c.
    EXPECT_EQ(drawn(0), (std::vector<std::string>{"e", "c"}));
}

TEST_F(RenderSystemTest, NestedPassIsRecordedFirstAndCurrentCameraIsRestored) {
    Camera& main = camera("main");
    Camera& side = camera("side");
    // The frame does not draw a disabled camera, so its pass comes only from render() in the
    // callback below.
    side.setEnabled(false);
    side.setCullingMask(1u << 5); // does not see the receiver's renderer: no recursion
    renderer("onFive", 5);
    auto& rec = renderer("mirror").object().addComponent<DrawRecorder>();
    int currentAfter = 0;
    rec.action = [&] {
        side.render();
        currentAfter = Camera::current()->instanceId();
    };
    stepFrames(1);
    // The pass of "main" is added after its callbacks have run, so the one rendered inside a
    // callback lands first.
    EXPECT_EQ(passCameras(), (std::vector<int>{side.instanceId(), main.instanceId()}));
    EXPECT_EQ(drawn(0), (std::vector<std::string>{"onFive"}));
    EXPECT_EQ(currentAfter, main.instanceId());
}

TEST_F(RenderSystemTest, EndlessNestingIsCappedWithOneErrorLine) {
    camera("main");
    // The camera sees the very renderer whose callback renders it again, so only the nesting cap
    // ends the recursion.
    renderer("selfie").object().addComponent<DrawRecorder>().action = [] { Camera::current()->render(); };
    stepFrames(1);
    // Each level up to the cap still records its pass; the call beyond it is refused and accounts
    // for the single error.
    EXPECT_EQ(system().passes().size(), static_cast<std::size_t>(RenderSystem::kMaxNesting));
    EXPECT_EQ(log.count(LogLevel::Error), 1) << log.dump();
}

TEST_F(RenderSystemTest, UnrecordedPassesStillCallBackAndCreateTheirTargets) {
    Camera& main = camera("main");
    Camera& side = camera("side");
    side.setEnabled(false);
    side.setCullingMask(1u << 5);
    auto target = std::make_shared<RenderTexture>(8, 8, 0);
    side.setTargetTexture(target);
    auto& seenBySide = renderer("onFive", 5).object().addComponent<DrawRecorder>();
    auto& mirror = renderer("mirror").object().addComponent<DrawRecorder>();
    mirror.action = [&] { side.render(); };
    system().setRecordWithoutBackend(false);
    stepFrames(2);
    const int m = main.instanceId(), sd = side.instanceId();
    EXPECT_EQ(mirror.seen, (std::vector<int>{m, m}));
    // In each frame "main" calls the layer 5 receiver, then the mirror's callback renders "side",
    // whose mask admits just layer 5 and calls it a second time.
    EXPECT_EQ(seenBySide.seen, (std::vector<int>{m, sd, m, sd}));
    EXPECT_TRUE(target->isCreated());
    EXPECT_TRUE(system().passes().empty());
    EXPECT_TRUE(system().drawItems().empty());
    system().setRecordWithoutBackend(true);
    stepFrames(1);
    EXPECT_EQ(passCameras(), (std::vector<int>{sd, m}));
}

// A camera is about to draw only what lies in its view: a receiver behind it or far to the side is not
// called, recorded or not; one reaching into the view is.
TEST_F(RenderSystemTest, ReceiversOutsideTheCamerasViewAreNotCalled) {
    camera("main");
    struct Case {
        const char* name;
        Vec3 at;
        bool called;
    } cases[] = {{"ahead", {0, 0, 5}, true},
                 {"behind", {0, 0, -5}, false},
                 {"far aside", {60, 0, 5}, false},
                 {"edge in view", {3.3f, 0, 5}, true}};
    for (bool recorded : {true, false}) {
        system().setRecordWithoutBackend(recorded);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (recorded ? " recorded" : " unrecorded"));
            Renderer& r = renderer(c.name);
            r.object().transform().setPosition(c.at);
            // For "edge in view" the 1.5 cube spans x 2.55 to 4.05, so its extent reaches nearer
            // to the view axis than its position does.
            r.setMesh(Mesh::primitive(PrimitiveKind::Cube, {1.5f, 1.5f, 1.5f}));
            auto& recorder = r.object().addComponent<DrawRecorder>();
            stepFrames(1);
            EXPECT_EQ(recorder.seen.size(), c.called ? 1u : 0u);
            engine.destroy(r.object());
            // A frame without the object, so the next case starts with only the camera in the
            // scene.
            stepFrames(1);
        }
    }
}

TEST_F(RenderSystemTest, AReceiverServingOnlyThePictureIsCalledOnlyByPassesThatRecord) {
    camera("main");
    auto& picture = renderer("mirror").object().addComponent<PictureRecorder>();
    // On the same object, so both receivers face the same passes and differ only in when they ask
    // to be called.
    auto& always = picture.object().addComponent<DrawRecorder>();
    system().setRecordWithoutBackend(false);
    stepFrames(2);
    // Two unrecorded frames: none for the picture receiver, two for the other. The recorded frame
    // that follows adds one to both.
    EXPECT_EQ(picture.calls, 0);
    EXPECT_EQ(always.seen.size(), 2u);
    system().setRecordWithoutBackend(true);
    stepFrames(1);
    EXPECT_EQ(picture.calls, 1);
    EXPECT_EQ(always.seen.size(), 3u);
}

TEST_F(RenderSystemTest, AnUnrecordedPassWithNothingToCallStillMakesItsTarget) {
    Camera& main = camera("main");
    auto target = std::make_shared<RenderTexture>(8, 8, 0);
    main.setTargetTexture(target);
    // No receiver is attached, so the pass has neither a callback to make nor an item to record;
    // creating the target is all that remains of it.
    renderer("box");
    system().setRecordWithoutBackend(false);
    stepFrames(1);
    EXPECT_TRUE(target->isCreated());
    EXPECT_TRUE(system().passes().empty());
}

// Copies what it reads during each drawPass call, because the material is shared and holds another
// value by the next pass. It looks up the pass's first item, so a pass given to it must have at
// least one.
class ValueAtDraw : public RenderBackend {
  public:
    void drawPass(const RenderSystem& system, const RenderPass& pass) override {
        const DrawItem& item = system.drawItems()[pass.firstItem];
        values.push_back(system.drawMaterials()[item.firstMaterial]->getFloat("_Value"));
        winding.push_back(pass.invertCulling);
        pixelLights.push_back(pass.pixelLightCount);
    }
    std::vector<float> values;
    std::vector<bool> winding;
    std::vector<int> pixelLights;
};

TEST_F(RenderSystemTest, BackendSeesEachPassWithMaterialValuesOfThatMoment) {
    Camera& a = camera("a", 0);
    Camera& b = camera("b", 1);
    Renderer& r = renderer("r");
    auto& rec = r.object().addComponent<DrawRecorder>();
    // One material and one set of system state serve both passes; the action rewrites them just
    // before each is drawn.
    rec.action = [&] {
        Camera* cam = Camera::current();
        r.sharedMaterial()->setFloat("_Value", static_cast<float>(cam->instanceId()));
        system().setInvertCulling(cam == &b);
        system().quality().pixelLightCount = cam == &b ? 0 : 4;
    };
    ValueAtDraw backend;
    system().setBackend(&backend);
    stepFrames(1);
    // The system holds a plain pointer to a local, so it must be cleared before the test returns
    // and the fixture takes the engine down.
    system().setBackend(nullptr);
    EXPECT_EQ(backend.values,
              (std::vector<float>{static_cast<float>(a.instanceId()), static_cast<float>(b.instanceId())}));
    // Settings made in a callback count for the pass it belongs to. Had they been read before the
    // callbacks, "b" would show the values left by "a": false here and 4 lights below.
    EXPECT_EQ(backend.winding, (std::vector<bool>{false, true}));
    EXPECT_EQ(backend.pixelLights, (std::vector<int>{4, 0}));
}

TEST_F(RenderSystemTest, MatricesFollowTheCameraUntilSetAndAgainAfterReset) {
    Camera& cam = camera("cam");
    cam.transform().setPosition({0, 0, -10});
    // A point ahead of the camera has positive view z and lands inside the NDC cube.
    const Vec3 ahead = cam.worldToCameraMatrix().transformPoint({0, 0, 0});
    // From z -10 the origin lies 10 ahead.
    EXPECT_NEAR(ahead.z, 10.0f, 1e-5f);
    const Vec3 ndc = cam.projectionMatrix().transformPoint(ahead);
    EXPECT_NEAR(ndc.x, 0.0f, 1e-5f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);

    const Mat4 custom = Mat4::scaling({2, 3, 4});
    cam.setWorldToCameraMatrix(custom);
    cam.setProjectionMatrix(custom);
    // Moving the camera and narrowing its view must not leak into matrices set by hand; both
    // changes count once the matrices are reset.
    cam.transform().setPosition({5, 5, 5});
    cam.setFieldOfView(30);
    EXPECT_EQ(cam.worldToCameraMatrix(), custom);
    EXPECT_EQ(cam.projectionMatrix(), custom);
    cam.resetWorldToCameraMatrix();
    cam.resetProjectionMatrix();
    EXPECT_EQ(cam.worldToCameraMatrix(), Mat4::lookAt({5, 5, 5}, Quat::identity()));
    EXPECT_EQ(cam.projectionMatrix(), Mat4::perspective(30, cam.aspect(), 0.3f, 1000));

    cam.setOrthographic(true);
    cam.setOrthographicSize(2);
    EXPECT_EQ(cam.projectionMatrix(), Mat4::orthographic(2, cam.aspect(), 0.3f, 1000));
}

TEST_F(RenderSystemTest, AspectIsTheSetOneElseTheTargetsElseTheScreens) {
    Camera& cam = camera("cam");
    system().setScreenSize(800, 400);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
    cam.setTargetTexture(std::make_shared<RenderTexture>(256, 512, 16));
    // 256 / 512; the target goes before the 800 x 400 screen.
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
    cam.setAspect(1.25f);
    EXPECT_FLOAT_EQ(cam.aspect(), 1.25f);
    cam.resetAspect();
    EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
    // A size with a zero side is refused with a log line, and the old width of 800 stays.
    system().setScreenSize(0, 10);
    EXPECT_EQ(system().screenWidth(), 800);
    EXPECT_TRUE(log.contains("screen size"));
}

TEST_F(RenderSystemTest, PassTargetSkyAndFlaresComeFromTheCamera) {
    auto sceneSky = std::make_shared<Material>("Sky");
    renderSettings().skybox = sceneSky;
    camera("plain", 0);
    Camera& own = camera("own", 1);
    auto ownSky = std::make_shared<Material>("Sky");
    // A sky on the camera's own object goes before the scene's, until that component is disabled
    // further down.
    own.object().addComponent<SkyBox>().setMaterial(ownSky);
    own.object().addComponent<FlareLayer>();
    Camera& solid = camera("solid", 2);
    // Clearing to a colour leaves the pass without a sky, although the scene has one.
    solid.setClearMode(CameraClearMode::SolidColor);
    auto target = std::make_shared<RenderTexture>(64, 64, 16);
    solid.setTargetTexture(target);
    Camera& gone = camera("gone", 3);
    auto destroyed = std::make_shared<RenderTexture>(64, 64, 16);
    destroyed->destroy();
    gone.setTargetTexture(destroyed);
    stepFrames(1);

    const auto& p = system().passes();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].sky, sceneSky);
    EXPECT_FALSE(p[0].drawFlares);
    EXPECT_EQ(p[1].sky, ownSky);
    EXPECT_TRUE(p[1].drawFlares);
    EXPECT_EQ(p[2].sky, nullptr);
    EXPECT_EQ(p[2].target, target);
    EXPECT_TRUE(target->isCreated());
    EXPECT_EQ(p[3].target, nullptr); // a destroyed target draws to the screen

    own.object().getComponent<SkyBox>()->setEnabled(false);
    stepFrames(1);
    EXPECT_EQ(system().passes()[1].sky, sceneSky);
}

TEST_F(RenderSystemTest, RenderSettingsBelongToTheirScene) {
    auto first = std::make_shared<Material>("Sky");
    auto second = std::make_shared<Material>("Sky");
    // Each scene's setup writes to its own settings, and renderSettings() then follows the scene
    // that is loaded.
    engine.setBuildList({{"One", [&](Scene& s) { system().settings(s).skybox = first; }},
                         {"Two", [&](Scene& s) { system().settings(s).skybox = second; }}});
    engine.loadSceneNow(0);
    EXPECT_EQ(renderSettings().skybox, first);
    engine.loadScene(1);
    // The switch asked for by loadScene is checked after a frame, while the result of loadSceneNow
    // is read at once.
    stepFrames(1);
    EXPECT_EQ(renderSettings().skybox, second);
}

} // namespace
} // namespace gw
