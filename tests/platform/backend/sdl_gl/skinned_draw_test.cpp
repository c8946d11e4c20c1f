// Characters drawn skinned on the GPU: posed as the CPU poses them, and the plain figure when the model
// cannot be loaded.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend/sdl_gl/GameWindow.h"
#include "platform/backend/sdl_gl/GlRenderer.h"
#include "platform/core/Object.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

namespace gw::gl {
namespace {

class SkinnedDrawTest : public test::EngineFixture {
  protected:
    static constexpr int kWidth = 160, kHeight = 120;

    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.hidden = true;
        settings.sound = false;
        ASSERT_TRUE(window.open(settings)) << log.dump();
    }

    // A camera on the figure's right, 3 m off, level with the shoulders, looking at it.
    void sideCamera() {
        Object& o = create("Camera");
        o.transform().setPosition({3, 1.3f, 0.4f});
        o.transform().setEulerAngles({0, -90, 0});
        Camera& c = o.addComponent<Camera>();
        c.setClearMode(CameraClearMode::SolidColor);
        c.setBackgroundColor({0, 0, 1, 1});
    }

    SkinnedMeshRenderer& figure(const char* model, const char* clip) {
        auto clips = std::make_shared<CharacterClipSet>();
        clips->otherwise = {"", clip};
        Object& o = create("Figure");
        auto& r = o.addComponent<SkinnedMeshRenderer>(model, clips);
        auto material = std::make_shared<Material>("Standard");
        material->setColor("_Color", {1, 0, 0, 1});
        r.setSharedMaterial(material);
        return r;
    }

    // How many pixels of the box [x0, x1) x [y0, y1) (fractions from the top left) are not the background.
    int covered(float x0, float x1, float y0, float y1) {
        std::vector<std::uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(window.readPixels(pixels, w, h));
        int n = 0;
        for (int y = int(y0 * h); y < int(y1 * h); ++y)
            for (int x = int(x0 * w); x < int(x1 * w); ++x) {
                const std::size_t i = (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 4;
                if (!(pixels[i + 2] > 200 && pixels[i] < 40)) ++n;
            }
        return n;
    }

    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> out;
        int w = 0, h = 0;
        EXPECT_TRUE(window.readPixels(out, w, h));
        return out;
    }

    GameWindow window{engine};
};

TEST_F(SkinnedDrawTest, TheAimPoseHoldsTheRifleInItsHandOutInFrontSeenFromTheSide) {
    sideCamera();
    SkinnedMeshRenderer& soldier = figure("characters/soldier_guard.gltf", "aim");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(window.frame(1.0f / 60.0f));
    const int bare = covered(0.62f, 0.75f, 0.4f, 0.5f);
    SkinnedMeshRenderer& rifle = figure("weapons/rifle.gltf", "");
    rifle.attachTo(soldier, "weapon", "grip");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(window.frame(1.0f / 60.0f));
    // Seen from its right the figure's front is to the right of the frame: the rifle reaches well out
    // in front of the hands, at shoulder height, and nothing of it hangs behind.
    EXPECT_GT(covered(0.62f, 0.75f, 0.4f, 0.5f), bare + 10);
    EXPECT_EQ(covered(0.05f, 0.3f, 0.3f, 0.6f), 0);
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

TEST_F(SkinnedDrawTest, AModelThatCannotBeLoadedIsDrawnAsThePlainFigureInItsColour) {
    sideCamera();
    figure("characters/no_such_model.gltf", "idle");
    ASSERT_TRUE(window.frame(1.0f / 60.0f));
    EXPECT_GT(covered(0.4f, 0.6f, 0.3f, 0.9f), 100);
    EXPECT_TRUE(log.contains("no_such_model.gltf: no such file"));
}

TEST_F(SkinnedDrawTest, ACharacterStandingStillIsSkinnedAgainEachFrameInItsNewPose) {
    sideCamera();
    figure("characters/soldier_guard.gltf", "walk").setCueSource([](CharacterCues& cues) {
        cues.stateTime = static_cast<float>(gameTime().time);
        cues.speed = 1.45f;
    });
    ASSERT_TRUE(window.frame(1.0f / 60.0f));
    const auto first = pixels();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(window.frame(1.0f / 60.0f));
    const auto later = pixels();
    int changed = 0;
    for (std::size_t i = 0; i < first.size(); i += 4)
        changed += first[i] != later[i] || first[i + 2] != later[i + 2];
    EXPECT_GT(changed, 30); // the legs and arms a third of a stride on
}

// The characters a pass draws are skinned once a frame, by the first pass that draws them; a later pass
// draws them from there, beside characters it skins itself (here more than the frame's buffer first
// holds, so it grows in between): its picture is the one it makes alone. (No sun shadows: the shadow
// map is drawn for the first screen pass's items.)
TEST_F(SkinnedDrawTest, ALaterPassDrawsTheCharactersAnEarlierOneSkinnedAsIfItSkinnedThemItself) {
    engine.system<RenderSystem>().quality().level = QualityLevel::Low;
    auto camera = [&](float depth) -> Camera& {
        Object& o = create("Camera");
        o.transform().setPosition({0, 1.5f, 9});
        o.transform().setEulerAngles({0, 180, 0});
        Camera& c = o.addComponent<Camera>();
        c.setClearMode(CameraClearMode::SolidColor);
        c.setBackgroundColor({0, 0, 1, 1});
        c.setDepth(depth);
        return c;
    };
    Camera& early = camera(0);
    early.setCullingMask(1u << 1);
    camera(1);
    for (int i = 0; i < 18; ++i) {
        SkinnedMeshRenderer& soldier = figure("characters/soldier_guard.gltf", "aim");
        soldier.transform().setPosition({float(i % 6) * 1.2f - 3, 0, float(i / 6) * -2.0f});
        if (i % 2 == 0) soldier.object().setLayer(1); // the early pass draws these
    }
    ASSERT_TRUE(window.frame(1.0f / 60.0f)); // the first frame: the buffer grows in the later pass
    const auto both = pixels();
    early.setEnabled(false);
    ASSERT_TRUE(window.frame(0));
    const auto alone = pixels();
    ASSERT_EQ(both.size(), alone.size());
    int differ = 0, people = 0;
    for (std::size_t i = 0; i < both.size(); i += 4) {
        differ += both[i] != alone[i] || both[i + 1] != alone[i + 1] || both[i + 2] != alone[i + 2];
        people += !(alone[i + 2] > 200 && alone[i] < 40);
    }
    EXPECT_GT(people, 600);
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

} // namespace
} // namespace gw::gl
