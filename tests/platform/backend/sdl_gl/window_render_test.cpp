// The window backend drawing real frames offscreen (SDL's offscreen driver, software OpenGL).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/core/Behaviour.h"
#include "platform/core/DataFolder.h"
#include "platform/core/Object.h"
#include "platform/render/DebugLines.h"
#include "platform/render/Effects.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

struct Rgb {
    int r, g, b;
};

class WindowRenderTest : public test::EngineFixture {
  protected:
    static constexpr int kWidth = 160, kHeight = 90;

    void SetUp() override {
        // Without a display, SDL falls back to offscreen by itself; say so for a DISPLAY that is set
        // but unusable.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.hidden = true;
        settings.sound = false;
        ASSERT_TRUE(window.open(settings)) << log.dump();
    }

    Camera& makeCamera(Vec3 at, Vec3 euler, CameraClearMode clear = CameraClearMode::SolidColor) {
        Object& o = create("Camera");
        o.transform().setPosition(at);
        o.transform().setEulerAngles(euler);
        Camera& c = o.addComponent<Camera>();
        c.setClearMode(clear);
        c.setBackgroundColor({0, 0, 1, 1});
        return c;
    }

    Renderer& makeMesh(PrimitiveKind kind, Vec3 at, Vec3 size, MaterialPtr material) {
        Object& o = create("Mesh");
        o.transform().setPosition(at);
        Renderer& r = o.addComponent<Renderer>(Mesh::primitive(kind, size));
        r.setSharedMaterial(std::move(material));
        return r;
    }

    static MaterialPtr colored(const char* shader, Color c) {
        auto m = std::make_shared<Material>(shader);
        m->setColor("_Color", c);
        return m;
    }

    void draw(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(window.frame(1.0f / 60.0f));
        ASSERT_TRUE(window.readPixels(pixels, width, height));
    }
    // x from the left, y from the top, as fractions of the frame.
    Rgb at(float fx, float fy) const {
        const int x = std::min(width - 1, static_cast<int>(fx * static_cast<float>(width)));
        const int y = std::min(height - 1, static_cast<int>(fy * static_cast<float>(height)));
        const std::size_t i = (static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static bool isBlue(Rgb c) { return c.b > 200 && c.r < 40 && c.g < 40; }
    // Distinct colours over the frame.
    std::size_t colours() const {
        std::set<int> seen;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            seen.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
        return seen.size();
    }
    // Pixels darker than four fifths of the brightest one.
    int darkPixels() const {
        int brightest = 0, dark = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            brightest = std::max(brightest, pixels[i] + pixels[i + 1] + pixels[i + 2]);
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (5 * (pixels[i] + pixels[i + 1] + pixels[i + 2]) < 4 * brightest) ++dark;
        return dark;
    }
    // Pixels of the frame with a channel more than 12 off the other picture's (of the same size).
    int pixelsDifferingFrom(const std::vector<std::uint8_t>& other) const {
        int differ = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            for (std::size_t k = 0; k < 3; ++k)
                if (std::abs(pixels[i + k] - other[i + k]) > 12) {
                    ++differ;
                    break;
                }
        return differ;
    }
    static bool isRedDominant(Rgb c) { return c.r > 60 && c.r > 2 * c.g && c.r > 2 * c.b; }

    GameWindow window{engine};
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(WindowRenderTest, ALitMeshInItsColourOverTheCameraBackground) {
    makeCamera({0, 0, -4}, {0, 0, 0});
    makeMesh(PrimitiveKind::Cube, {0, 0, 0}, {1, 1, 1}, colored("Standard", {1, 0, 0, 1}));
    draw();
    EXPECT_EQ(width, kWidth);
    EXPECT_TRUE(isRedDominant(at(0.5f, 0.5f)));
    EXPECT_TRUE(isBlue(at(0.05f, 0.05f)));
    EXPECT_GE(window.renderer().passCount(), 1);
}

// A plane faces up: seen from above it shows, from below its back is culled; a mirrored pass (the
// winding inverted) shows the other side.
TEST_F(WindowRenderTest, TheCullingWindingDecidesWhichSideOfAPlaneShows) {
    Camera& camera = makeCamera({0, 3, 0}, {90, 0, 0});
    makeMesh(PrimitiveKind::Plane, {0, 0, 0}, {20, 1, 20}, colored("Standard", {1, 0, 0, 1}));
    struct Case {
        float height;
        bool inverted;
        bool shows;
    } cases[] = {{3, false, true}, {-3, false, false}, {3, true, false}, {-3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << (c.inverted ? " inverted" : ""));
        camera.transform().setPosition({0, c.height, 0});
        camera.transform().setEulerAngles({c.height > 0 ? 90.0f : -90.0f, 0, 0});
        engine.system<RenderSystem>().setInvertCulling(c.inverted);
        draw();
        EXPECT_EQ(isRedDominant(at(0.5f, 0.5f)), c.shows);
    }
}

// A wall 0.3 m ahead and a small box behind it (a weapon pushed into the wall): drawn in front, the box
// shows over the wall.
// In front: the weapon in the player's hands, under the player's camera. Another camera (a cut scene's)
// does not show it.
TEST_F(WindowRenderTest, AMeshDrawnInFrontIsNotHiddenByTheWorldOnTheScreenOfItsOwnCamera) {
    Camera& camera = makeCamera({0, 0, -0.3f}, {0, 0, 0});
    camera.setNearClipPlane(0.05f);
    makeMesh(PrimitiveKind::Cube, {0, 0, 0.5f}, {10, 10, 1}, colored("Standard", {0, 1, 0, 1}));
    Renderer& held =
        makeMesh(PrimitiveKind::Cube, {0, 0, 0.3f}, {0.2f, 0.2f, 0.2f}, colored("Standard", {1, 0, 0, 1}));
    held.transform().setParent(&camera.transform(), true);
    draw();
    EXPECT_FALSE(isRedDominant(at(0.5f, 0.5f))) << "an ordinary mesh behind the wall is hidden";
    held.setDrawnInFront(true);
    draw();
    EXPECT_TRUE(isRedDominant(at(0.5f, 0.5f)));
    EXPECT_FALSE(isRedDominant(at(0.05f, 0.05f)));
    held.transform().setParent(nullptr, true);
    draw();
    EXPECT_FALSE(isRedDominant(at(0.5f, 0.5f))) << "not under this camera";
}

TEST_F(WindowRenderTest, MeshesOutsideTheViewAreLeftOutButNotOnesReachingIntoIt) {
    makeCamera({0, 0, 0}, {0, 0, 0});
    const MaterialPtr red = colored("Standard", {1, 0, 0, 1});
    makeMesh(PrimitiveKind::Cube, {0, 0, -5}, {1, 1, 1}, red);                     // behind
    makeMesh(PrimitiveKind::Sphere, {40, 0, 5}, {1, 1, 1}, red);                   // far to the side
    makeMesh(PrimitiveKind::Cube, {0, 0, 2000}, {1, 1, 1}, red);                   // past the far plane
    makeMesh(PrimitiveKind::Cube, {0, 0, 5}, {1, 1, 1}, red);                      // in view
    Renderer& wall = makeMesh(PrimitiveKind::Cube, {12, 0, 10}, {20, 20, 1}, red); // centre outside, edge in
    draw();
    EXPECT_EQ(window.renderer().culledCount(), 3);
    EXPECT_EQ(window.renderer().drawCount(), 2);
    EXPECT_TRUE(isRedDominant(at(0.95f, 0.5f))) << "the wall's near edge shows";
    wall.object().transform().setLocalScale({0.01f, 0.01f, 0.01f}); // now too small to reach the view
    draw();
    EXPECT_EQ(window.renderer().culledCount(), 4);
}

TEST_F(WindowRenderTest, AMirrorMaterialShowsItsRenderTextureThroughItsProjection) {
    // A camera drawing into a texture before the screen camera: its view is all green.
    auto texture = std::make_shared<RenderTexture>(32, 32, 16);
    Camera& offscreen = makeCamera({0, 100, 0}, {0, 0, 0});
    offscreen.setBackgroundColor({0, 1, 0, 1});
    offscreen.setTargetTexture(texture);
    offscreen.setDepth(-1);
    makeCamera({0, 0, -3}, {0, 0, 0});
    MaterialPtr mirror = colored("Mirror", {1, 1, 1, 1});
    // Every point of the surface reads the texture's centre.
    Mat4 centre = Mat4::zero();
    centre.setRow(0, {0, 0, 0, 0.5f});
    centre.setRow(1, {0, 0, 0, 0.5f});
    centre.setRow(3, {0, 0, 0, 1});
    mirror->setMatrix("_ProjMatrix", centre);
    makeMesh(PrimitiveKind::Quad, {0, 0, 0}, {4, 4, 1}, mirror);

    draw();
    const Rgb before = at(0.5f, 0.5f);
    EXPECT_LT(before.g, 20) << "no reflection texture yet: black";
    mirror->setTexture("_ReflectionTex", texture);
    // At half the 3D resolution the texture is drawn at half its size too (and read the same way).
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        engine.system<RenderSystem>().quality().renderScale = scale;
        draw();
        const Rgb shown = at(0.5f, 0.5f);
        EXPECT_GT(shown.g, 200);
        EXPECT_LT(shown.r, 30);
        EXPECT_TRUE(isBlue(at(0.02f, 0.02f))); // the screen camera's own background around the quad
        EXPECT_EQ(window.renderer().passCount(), 2);
    }
}

// What the renderer told an "about to draw" callback of the camera drawing it, frame by frame.
class HiddenProbe : public Behaviour, public RenderCallbackReceiver {
  public:
    void onWillRenderObject() override {
        const Camera* camera = Camera::current();
        seen.push_back(
            {camera->name(), renderSystem().hiddenLastFrame(*object().getComponent<Renderer>(), *camera)});
    }
    std::vector<std::pair<std::string, bool>> seen;
};

TEST_F(WindowRenderTest, AWatchedItemIsKnownHiddenAFrameAfterEachCameraDrewItBehindAWall) {
    Camera& screen = makeCamera({0, 0, 0}, {0, 0, 0});
    screen.object().setName("Screen");
    // A second camera on the far side draws into a texture first: nothing stands between it and the item.
    Camera& behind = makeCamera({0, 0, 20}, {0, 180, 0});
    behind.object().setName("Behind");
    behind.setTargetTexture(std::make_shared<RenderTexture>(32, 32, 16));
    behind.setDepth(-1);
    Renderer& item = makeMesh(PrimitiveKind::Cube, {0, 0, 10}, {1, 1, 1}, colored("Standard", {1, 0, 0, 1}));
    HiddenProbe& probe = item.object().addComponent<HiddenProbe>();
    Renderer& wall =
        makeMesh(PrimitiveKind::Cube, {0, 0, 5}, {6, 6, 0.5f}, colored("Standard", {0, 1, 0, 1}));
    using Seen = std::vector<std::pair<std::string, bool>>;
    const auto frame = [&] {
        probe.seen.clear();
        draw();
        return probe.seen;
    };
    EXPECT_EQ(frame(), (Seen{{"Behind", false}, {"Screen", false}})) << "nothing known yet";
    EXPECT_EQ(frame(), (Seen{{"Behind", false}, {"Screen", true}}));
    wall.object().transform().setPosition({20, 0, 5}); // out of the way
    EXPECT_EQ(frame(), (Seen{{"Behind", false}, {"Screen", true}})) << "as of the frame before";
    EXPECT_TRUE(isRedDominant(at(0.5f, 0.5f)));
    EXPECT_EQ(frame(), (Seen{{"Behind", false}, {"Screen", false}}));
    wall.object().transform().setPosition({0, 0, 5});
    frame();
    screen.transform().setEulerAngles({0, 180, 0}); // turned away: not drawn, so not known hidden
    frame();
    screen.transform().setEulerAngles({0, 0, 0});
    EXPECT_EQ(frame(), (Seen{{"Behind", false}, {"Screen", false}}));
}

TEST_F(WindowRenderTest, TheSkyIsAGradientTurnedByItsRotation) {
    makeCamera({0, 0, 0}, {-20, 0, 0}, CameraClearMode::Skybox);
    auto sky = std::make_shared<Material>("Sky");
    engine.system<RenderSystem>().activeSettings().skybox = sky;
    draw();
    const std::vector<std::uint8_t> unturned = pixels;
    const Rgb top = at(0.5f, 0.02f), low = at(0.5f, 0.98f);
    EXPECT_GT(low.r + low.g, top.r + top.g) << "paler towards the horizon";
    EXPECT_GT(top.b, top.r);
    sky->setFloat("_Rotation", 90);
    draw();
    int changed = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        if (std::abs(pixels[i] - unturned[i]) + std::abs(pixels[i + 2] - unturned[i + 2]) > 12) ++changed;
    EXPECT_GT(changed, width * height / 50);
}

TEST_F(WindowRenderTest, TheUiDrawsImagesByTheirFillOverTheFrame) {
    Object& canvas = create("Canvas");
    canvas.addComponent<Canvas>();
    Object& fill = scene->createObject("Fill", canvas);
    fill.addComponent<RectLayout>().stretch();
    Image& image = fill.addComponent<Image>();
    image.setColor({1, 0, 0, 1});
    image.setFillMethod(FillMethod::Horizontal);
    image.setFillAmount(0.5f);
    draw();
    EXPECT_TRUE(isRedDominant(at(0.25f, 0.5f)));
    const Rgb right = at(0.75f, 0.5f);
    EXPECT_LT(right.r + right.g + right.b, 10) << "no camera: black";
    canvas.getComponent<Canvas>()->setEnabled(false);
    draw();
    EXPECT_LT(at(0.25f, 0.5f).r, 10);
}

TEST_F(WindowRenderTest, DebugLinesShowOnlyWhileToggledOn) {
    makeCamera({0, 0, -5}, {0, 0, 0});
    debugLines().add({-10, 0, 0}, {10, 0, 0}, {1, 1, 1, 1}, 60);
    auto whiteInMiddleRow = [&] {
        int n = 0;
        for (int i = 0; i < 10; ++i) {
            const float fy = 0.45f + 0.01f * static_cast<float>(i);
            const Rgb c = at(0.3f, fy);
            if (c.r > 200 && c.g > 200) ++n;
        }
        return n;
    };
    draw();
    EXPECT_EQ(whiteInMiddleRow(), 0);
    window.setDebugLinesShown(true);
    draw();
    EXPECT_GT(whiteInMiddleRow(), 0);
}

// A wall filling the view: a texture from assets/ gives it many shades; a file that is missing or not a
// PNG gives one error line naming it and a magenta checker, and later frames go on without more lines.
TEST_F(WindowRenderTest, TexturesComeFromTheirFilesAndABadFileBecomesACheckerWithOneError) {
    makeCamera({0, 0, -2}, {0, 0, 0});
    const MaterialPtr wall = colored("Standard", {1, 1, 1, 1});
    wall->setFloat("_TileWidth", 1);
    makeMesh(PrimitiveKind::Quad, {0, 0, 0}, {8, 8, 1}, wall);
    draw();
    const std::size_t flat = colours();

    const std::filesystem::path folder = test::freshTempDir("window_textures");
    std::filesystem::create_directories(folder / "assets/textures");
    std::filesystem::copy_file(assetPath("textures/brick.png"), folder / "assets/textures/brick.png");
    std::ofstream(folder / "assets/textures/damaged.png") << "not a picture";
    setGameDataFolder(folder);
    struct Case {
        const char* file;
        bool good;
    } cases[] = {
        {"textures/brick.png", true}, {"textures/missing.png", false}, {"textures/damaged.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        log.clear();
        wall->setTexture("_MainTex", ImageTexture::fromAsset(c.file));
        draw(2);
        if (c.good) {
            EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
            EXPECT_GT(colours(), flat + 20);
            continue;
        }
        ASSERT_EQ(log.errors().size(), 1u) << log.dump();
        EXPECT_NE(log.errors()[0].find(c.file), std::string::npos);
        int magenta = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
            if (pixels[i] > 120 && pixels[i + 2] > 120 && pixels[i + 1] < 60) ++magenta;
        EXPECT_GT(magenta, static_cast<int>(pixels.size() / 4 / 5));
    }
    setGameDataFolder({});
}

// Static pieces apart from one another (nothing darkens them) drawn merged or each on its own: the same
// picture, shadows and textures included, in fewer draws. A merged piece turned off leaves the picture
// and comes back when turned on; one that moves is drawn where it went.
TEST_F(WindowRenderTest, MergedStaticPiecesDrawTheSamePictureAndFollowTheirPieces) {
    makeCamera({0, 4, -7}, {12, 0, 0});
    engine.system<RenderSystem>().quality().level = QualityLevel::Medium;
    const MaterialPtr brick = colored("Standard", {1, 1, 1, 1});
    brick->setTexture("_MainTex", ImageTexture::fromAsset("textures/brick.png"));
    brick->setFloat("_TileWidth", 3);
    const MaterialPtr red = colored("Standard", {1, 0, 0, 1}),
                      grey = colored("Standard", {0.6f, 0.6f, 0.6f, 1});
    std::vector<Renderer*> pieces{
        &makeMesh(PrimitiveKind::Plane, {0, 0, 0}, {30, 1, 30}, brick),
        &makeMesh(PrimitiveKind::Cube, {-3.5f, 3.5f, 0}, {2, 2, 2}, red),
        &makeMesh(PrimitiveKind::Cube, {3.5f, 3.5f, 0}, {2, 3, 1}, brick),
        &makeMesh(PrimitiveKind::Cylinder, {0, 3.5f, 5}, {1.5f, 2, 1.5f}, grey),
    };
    pieces[1]->object().transform().setEulerAngles({0, 30, 0});
    for (float x : {-6.0f, -4.0f, 4.0f, 6.0f})
        pieces.push_back(&makeMesh(PrimitiveKind::Cube, {x, 1, 8}, {1, 2, 1}, grey));
    Renderer& ramp = create("Ramp").addComponent<Renderer>(
        Mesh::triangles({{-1, 0, 0}, {1, 0, 0}, {1, 1, 2}, {-1, 1, 2}}, {0, 2, 1, 0, 3, 2}));
    ramp.object().transform().setPosition({-1, 0.3f, -1});
    ramp.setSharedMaterial(grey);
    pieces.push_back(&ramp);
    for (Renderer* r : pieces)
        r->setStatic(true);

    window.renderer().setStaticBatching(false);
    draw(2);
    const std::vector<std::uint8_t> single = pixels;
    const int singleDraws = window.renderer().drawCount();
    window.renderer().setStaticBatching(true);
    draw(2);
    EXPECT_LT(window.renderer().drawCount(), singleDraws);
    EXPECT_LT(pixelsDifferingFrom(single), kWidth * kHeight / 200)
        << "pixels that differ, of " << kWidth * kHeight;

    const Rgb cube = at(0.28f, 0.45f);
    ASSERT_TRUE(isRedDominant(cube));
    pieces[1]->object().setActive(false);
    draw();
    EXPECT_FALSE(isRedDominant(at(0.28f, 0.45f)));
    pieces[1]->object().setActive(true);
    draw();
    EXPECT_TRUE(isRedDominant(at(0.28f, 0.45f)));
    pieces[1]->object().transform().setPosition({0, 3.5f, 0});
    draw();
    EXPECT_FALSE(isRedDominant(at(0.28f, 0.45f)));
    EXPECT_TRUE(isRedDominant(at(0.5f, 0.45f)));
}

// A box above a floor seen from above: Medium draws its shadow on the floor, Low none.
TEST_F(WindowRenderTest, TheSunCastsShadowsFromMediumQualityUp) {
    makeCamera({0, 14, 0}, {90, 0, 0});
    makeMesh(PrimitiveKind::Plane, {0, 0, 0}, {40, 1, 40}, colored("Standard", {0.8f, 0.8f, 0.8f, 1}));
    makeMesh(PrimitiveKind::Cube, {0, 3, 0}, {2, 2, 2}, colored("Standard", {0.8f, 0.8f, 0.8f, 1}));
    QualitySettings& quality = engine.system<RenderSystem>().quality();
    quality.level = QualityLevel::Low;
    draw();
    const int withoutShadows = darkPixels();
    EXPECT_EQ(window.renderer().shadowDrawCount(), 0);
    quality.level = QualityLevel::Medium;
    draw();
    EXPECT_GT(window.renderer().shadowDrawCount(), 0);
    EXPECT_GT(darkPixels(), withoutShadows + kWidth * kHeight / 100);
}

// Low draws nothing that lies wholly beyond its haze, which would show only the haze's colour: the
// frame is the same without it. Medium's haze is farther: there the far box shows through it.
TEST_F(WindowRenderTest, AtLowWhatLiesBeyondTheHazeIsNotDrawnAndNotMissed) {
    makeCamera({0, 2, 0}, {0, 0, 0});
    QualitySettings& quality = engine.system<RenderSystem>().quality();
    const MaterialPtr red = colored("Standard", {1, 0, 0, 1});
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "each on its own");
        Renderer& near = makeMesh(PrimitiveKind::Cube, {0, 0, 20}, {4, 4, 4}, red);
        Renderer& road = makeMesh(PrimitiveKind::Cube, {0, -1, 300}, {4, 0.5f, 520}, red); // from 40 m on
        Renderer& far = makeMesh(PrimitiveKind::Cube, {60, 0, 250}, {60, 60, 4}, red);
        for (Renderer* r : {&near, &road, &far})
            r->setStatic(merged);
        quality.level = QualityLevel::Medium;
        draw(2);
        EXPECT_FALSE(isBlue(at(0.62f, 0.5f))) << "the far box, hazy";
        quality.level = QualityLevel::Low;
        draw(2);
        const long triangles = window.renderer().triangleCount();
        const std::vector<std::uint8_t> withFar = pixels;
        EXPECT_TRUE(isBlue(at(0.62f, 0.5f)));
        far.object().setActive(false);
        draw(2);
        EXPECT_EQ(window.renderer().triangleCount(), triangles);
        EXPECT_EQ(pixels, withFar);
        for (Renderer* r : {&near, &road, &far})
            engine.destroy(r->object());
        draw();
    }
}

// The merged pieces' shadows come from a depth kept between frames and drawn again only where it moves
// on: walking and turning over a field of pillars (the window moving on in strips both ways and jumping
// far once), a pillar taken away and a box that moves, the picture is each time the one drawn with the
// shadows drawn afresh.
TEST_F(WindowRenderTest, KeptShadowsFollowTheWalkingViewThePiecesAndWhatMoves) {
    Camera& camera = makeCamera({0, 0, 0}, {0, 0, 0});
    QualitySettings& quality = engine.system<RenderSystem>().quality();
    quality.level = QualityLevel::Medium;
    quality.renderScale = 1;
    const MaterialPtr grey = colored("Standard", {0.7f, 0.7f, 0.7f, 1});
    makeMesh(PrimitiveKind::Plane, {0, 0, 0}, {400, 1, 400}, grey).setStatic(true);
    std::vector<Renderer*> pillars;
    for (int x = -60; x <= 60; x += 10)
        for (int z = -60; z <= 60; z += 10)
            pillars.push_back(
                &makeMesh(PrimitiveKind::Cube, {x + 0.3f * z, 4, static_cast<float>(z)}, {2, 8, 2}, grey));
    for (Renderer* p : pillars)
        p->setStatic(true);
    Renderer& moving = makeMesh(PrimitiveKind::Cube, {0, 2, 0}, {3, 3, 3}, grey);
    GlRenderer& renderer = window.renderer();
    const auto compare = [&](const std::string& where, bool shadows = true) {
        renderer.setShadowCaching(false);
        draw();
        const std::vector<std::uint8_t> fresh = pixels;
        const int shadowed = darkPixels();
        renderer.setShadowCaching(true);
        draw();
        const int differ = pixelsDifferingFrom(fresh);
        if (shadows) {
            EXPECT_GT(shadowed, kWidth * kHeight / 20) << where << ": shadows in view";
        }
        EXPECT_LT(differ, kWidth * kHeight / 200) << where << ": pixels that differ, of " << kWidth * kHeight;
    };
    const long before = renderer.staticShadowTexels();
    for (int step = 0; step < 12; ++step) {
        const float x = -40.0f + 7.0f * static_cast<float>(step),
                    z = -30.0f + 5.0f * static_cast<float>(step);
        camera.transform().setPosition({x, 12, z});
        camera.transform().setEulerAngles({40, 70.0f * static_cast<float>(step), 0});
        moving.object().transform().setPosition({x + 4, 2, z + 6});
        compare("step " + std::to_string(step));
    }
    const long walked = renderer.staticShadowTexels() - before;
    camera.transform().setPosition({170, 12, -150}); // beyond the pillars: the box's shadow alone
    moving.object().transform().setPosition({170, 2, -140});
    compare("far off", false);
    camera.transform().setPosition({0, 12, -8});
    camera.transform().setEulerAngles({40, 0, 0});
    compare("back");
    pillars[pillars.size() / 2]->object().setActive(false);
    compare("a pillar taken away");
    // The walk drew strips, not the window over and over (each compare's cached frame draws it once).
    const long drawnAgain = renderer.staticShadowTexels() - before - walked;
    EXPECT_GT(walked, 0);
    EXPECT_LT(walked, drawnAgain * 2) << "texels drawn walking against three whole windows";
}

// The 3D view is drawn at the resolution scale and stretched over the whole window; at half each of its
// pixels covers 2 x 2 of the window's.
TEST_F(WindowRenderTest, TheResolutionScaleDrawsTheViewSmallerAndFillsTheWindow) {
    makeCamera({0, 0, -4}, {0, 0, 0});
    makeMesh(PrimitiveKind::Cube, {0, 0, 0}, {1, 1, 1}, colored("Standard", {1, 0, 0, 1}));
    // A turned box, so that its edges run across the pixels.
    makeMesh(PrimitiveKind::Cube, {0.9f, 0.5f, -1}, {0.6f, 0.6f, 0.6f}, colored("Standard", {0, 1, 0, 1}))
        .transform()
        .setEulerAngles({20, 35, 10});
    for (float scale : {1.0f, 0.75f, 0.5f, 0.2f}) {
        SCOPED_TRACE(scale);
        engine.system<RenderSystem>().quality().renderScale = scale;
        draw();
        const float shown = std::max(scale, 0.5f); // below half it is held at half
        EXPECT_EQ(window.renderer().sceneWidth(), static_cast<int>(std::lround(kWidth * shown)));
        EXPECT_EQ(width, kWidth);
        EXPECT_TRUE(isRedDominant(at(0.5f, 0.5f)));
        EXPECT_TRUE(isBlue(at(0.05f, 0.05f)));
        EXPECT_TRUE(isBlue(at(0.95f, 0.95f)));
        if (shown > 0.5f) continue;
        int unlike = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
                const std::size_t corner = (static_cast<std::size_t>(y & ~1) * width + (x & ~1)) * 4;
                for (int c = 0; c < 3; ++c)
                    if (pixels[i + c] != pixels[corner + c]) ++unlike;
            }
        EXPECT_EQ(unlike, 0) << "window pixels unlike the top-left one of their 2 x 2 block";
    }
}

// The window shows the shots' effects: a hole darkens the wall where it struck, a flash lights the view.
TEST_F(WindowRenderTest, ShotEffectsAreDrawnWhereTheyHappen) {
    makeCamera({0, 0, -0.6f}, {0, 0, 0});
    makeMesh(PrimitiveKind::Quad, {0, 0, 0}, {8, 8, 1}, colored("Standard", {0.45f, 0.45f, 0.45f, 1}));
    draw();
    const Rgb wall = at(0.5f, 0.5f);
    EffectsSystem& fx = engine.system<EffectsSystem>();
    ASSERT_TRUE(fx.shown()) << "the window switches them on";
    fx.impact({0, 0, 0}, {0, 0, -1}, ImpactKind::Dust);
    draw();
    EXPECT_GT(window.renderer().spriteCount(), 1) << "the hole and its puff";
    draw(90); // the puff has settled
    EXPECT_EQ(window.renderer().spriteCount(), 1);
    const Rgb struck = at(0.5f, 0.5f);
    EXPECT_LT(struck.r + struck.g + struck.b, wall.r + wall.g + wall.b - 60);
    fx.sceneUnloaded(*scene);
    fx.shot({0, 0, -0.3f}, {0, 0, 5}, false);
    draw();
    EXPECT_GT(at(0.5f, 0.5f).r, wall.r + 60);
}

// A muzzle flash lights the wall beside it from Medium up, away from the flash's own sprite; Low
// leaves its light out.
TEST_F(WindowRenderTest, AMuzzleFlashLightsItsSurroundingsFromMediumUp) {
    makeCamera({0, 0, -3}, {0, 0, 0});
    makeMesh(PrimitiveKind::Quad, {0, 0, 0}, {8, 8, 1}, colored("Standard", {0.45f, 0.45f, 0.45f, 1}));
    EffectsSystem& fx = engine.system<EffectsSystem>();
    QualitySettings& quality = engine.system<RenderSystem>().quality();
    const struct {
        QualityLevel level;
        bool lit;
    } cases[] = {{QualityLevel::Low, false}, {QualityLevel::Medium, true}, {QualityLevel::High, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        quality.level = c.level;
        quality.renderScale = 1;
        draw(2);
        const Rgb dark = at(0.6f, 0.5f);
        fx.shot({1.2f, 0, -0.6f}, {1.2f, 0, 5}, false);
        draw();
        const Rgb flashed = at(0.6f, 0.5f);
        const int gain = (flashed.r + flashed.g + flashed.b) - (dark.r + dark.g + dark.b);
        if (c.lit)
            EXPECT_GT(gain, 45);
        else
            EXPECT_EQ(gain, 0);
        draw(6); // the flash is out
        const Rgb after = at(0.6f, 0.5f);
        EXPECT_EQ(after.r + after.g + after.b, dark.r + dark.g + dark.b);
    }
}

// A flash lights what its light reaches though the piece's middle lies beyond it (a wall wider than the
// reach, its near end beside the flash), drawn on its own or merged with the city.
TEST_F(WindowRenderTest, AFlashLightsAPieceItReachesThoughItsMiddleLiesFarther) {
    makeCamera({0, 0, -3}, {0, 0, 0});
    Renderer& wall =
        makeMesh(PrimitiveKind::Quad, {8, 0, 0}, {20, 8, 1}, colored("Standard", {0.45f, 0.45f, 0.45f, 1}));
    engine.system<RenderSystem>().quality().level = QualityLevel::Medium;
    EffectsSystem& fx = engine.system<EffectsSystem>();
    for (const bool merged : {false, true}) {
        SCOPED_TRACE(merged ? "merged" : "on its own");
        wall.setStatic(merged);
        draw(8);
        const Rgb dark = at(0.5f, 0.5f);
        fx.shot({-1, 0, -0.6f}, {-1, 0, 5}, false);
        draw();
        const Rgb flashed = at(0.5f, 0.5f);
        EXPECT_GT((flashed.r + flashed.g + flashed.b) - (dark.r + dark.g + dark.b), 45);
        if (merged) {
            EXPECT_GT(window.renderer().staticBatches()->vertexCount(), 0u) << "the wall is merged";
        }
    }
}

} // namespace
} // namespace gw::gl
