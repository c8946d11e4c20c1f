#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

class DrawCounter : public Behaviour, public RenderCallbackReceiver {
  public:
    void onWillRenderObject() override { ++calls; }
    int calls = 0;
};

using HeadlessRunnerTest = test::EngineFixture;

// Nothing draws a headless run: its frames keep their "about to draw" callbacks and record no draw
// list, and a caller stepping frames itself afterwards gets its draw lists again.
TEST_F(HeadlessRunnerTest, RunRecordsNoDrawListsButKeepsCallbacksAndRestoresAfter) {
    create("camera").addComponent<Camera>();
    Object& shown = create("shown");
    shown.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Plane))
        .setSharedMaterial(std::make_shared<Material>("Standard"));
    auto& counter = shown.addComponent<DrawCounter>();
    RenderSystem& render = engine.system<RenderSystem>();

    std::vector<std::size_t> passesSeen;
    RunLimits limits;
    limits.frames = 3;
    EXPECT_EQ(HeadlessRunner::run(engine, limits,
                                  [&](double) {
                                      passesSeen.push_back(render.passes().size());
                                      return true;
                                  }),
              3u);
    EXPECT_EQ(counter.calls, 3);
    EXPECT_EQ(passesSeen, (std::vector<std::size_t>{0, 0, 0}));
    EXPECT_TRUE(render.passes().empty());
    EXPECT_TRUE(render.recordsWithoutBackend());
    stepFrames(1);
    EXPECT_EQ(counter.calls, 4);
    EXPECT_EQ(render.passes().size(), 1u);
}

// The contract's limits: whole frames meet a time limit exactly, the first limit reached ends the run,
// and the callback and a quit stop it before the frame they come before.
TEST_F(HeadlessRunnerTest, RunsEndAtTheFirstLimitReached) {
    struct Case {
        std::optional<double> seconds;
        std::optional<std::uint64_t> frames;
        float frameSeconds;
        int stopBefore; // the callback answers false before this frame (0: never)
        std::uint64_t ran;
    };
    const Case cases[] = {
        {1.0, {}, 1.0f / 60, 0, 60}, {0.5, 40, 1.0f / 60, 0, 30}, {1.0, 12, 1.0f / 60, 0, 12},
        {0.1, {}, 0.03f, 0, 3}, // 0.09 s run: the fourth frame would end past the limit by more than half
        {{}, 5, 0.1f, 3, 2},         {{}, 0, 1.0f / 60, 0, 0},
    };
    for (const Case& c : cases) {
        RunLimits limits;
        limits.seconds = c.seconds;
        limits.frames = c.frames;
        int calls = 0;
        const std::uint64_t ran = HeadlessRunner::run(
            engine, limits, [&](double) { return c.stopBefore == 0 || ++calls < c.stopBefore; },
            c.frameSeconds);
        EXPECT_EQ(ran, c.ran) << (c.seconds ? *c.seconds : -1) << " s, " << (c.frames ? *c.frames : 0)
                              << " frames of " << c.frameSeconds;
    }
    engine.app().quit();
    EXPECT_EQ(HeadlessRunner::run(engine, RunLimits{}), 0u) << "a quit asked for ends it before a frame";
}

TEST_F(HeadlessRunnerTest, AScreenshotAskedOfItIsRefusedInOneWarning) {
    RunLimits limits;
    limits.frames = 2;
    limits.screenshotFile = "shot.png";
    limits.screenshotAt = 0.01;
    EXPECT_EQ(HeadlessRunner::run(engine, limits), 2u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.contains("headless: nothing is drawn, so no screenshot is saved to shot.png"));
}

} // namespace
} // namespace gw
