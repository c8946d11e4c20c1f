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
    HeadlessLimits limits;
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

} // namespace
} // namespace gw
