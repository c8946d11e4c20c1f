#include "platform/kits/minimap/MinimapView.h"

#include <gtest/gtest.h>

#include "platform/kits/minimap/MinimapGround.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Shapes.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

constexpr Color kBlock{0.5f, 0.4f, 0.3f, 1};

class MinimapViewTest : public EngineFixture {
  protected:
    MinimapViewTest() {
        engine.system<MinimapSystem>().setRadius(50);
        Object& canvas = create("Canvas");
        canvas.addComponent<Canvas>();
        view = &engine.activeScene().createObject("Map", canvas).addComponent<MinimapView>();
        shapes = view->object().getComponent<Shapes>();
        player = &create("Player");
        player->addComponent<MinimapItem>(MinimapItemKind::Player);
    }
    // The polygons drawn in `color`, as their points' centres in the view box.
    std::vector<Vec2> polygonsOf(Color color) const {
        std::vector<Vec2> out;
        for (const Shapes::Shape& s : shapes->shapes()) {
            if (s.kind != Shapes::Kind::Polygon || !(s.color == color)) continue;
            Vec2 sum{0, 0};
            for (Vec2 p : shapes->pointsOf(s))
                sum = sum + p;
            out.push_back(sum / static_cast<float>(s.count));
        }
        return out;
    }
    MinimapView* view = nullptr;
    Shapes* shapes = nullptr;
    Object* player = nullptr;
};

void expectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(MinimapViewTest, TheGroundTurnsWithTheViewAndWhatLiesOutsideIsLeftOut) {
    auto& ground = create("City").addComponent<MinimapGround>();
    ground.add({20, -5}, {30, 5}, kBlock);      // 25 m east of the player
    ground.add({200, 200}, {210, 210}, kBlock); // far beyond the square
    const struct {
        float yaw;
        Vec2 centre; // view box: 200 x 200, the player in the middle, 2 units a metre
    } cases[] = {
        {0, {150, 100}},   // facing north: east is to the right
        {90, {100, 50}},   // facing east: it is straight ahead, up the map
        {-90, {100, 150}}, // facing west: behind, down the map
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        player->transform().setEulerAngles({0, c.yaw, 0});
        view->redraw();
        const auto blocks = polygonsOf(kBlock);
        ASSERT_EQ(blocks.size(), 1u);
        expectNear(blocks[0], c.centre);
    }
}

TEST_F(MinimapViewTest, MarkersLieOnTheGroundAndAnObjectiveBeyondTheEdgeIsAnArrowOnTheRim) {
    auto& ground = create("City").addComponent<MinimapGround>();
    ground.add({-10, -10}, {10, 10}, kBlock);
    Object& enemy = create("Enemy");
    enemy.transform().setPosition({0, 0, 10});
    enemy.addComponent<MinimapItem>(MinimapItemKind::Enemy);
    Object& goal = create("Goal");
    goal.transform().setPosition({0, 0, -300}); // far south
    goal.addComponent<MinimapItem>(MinimapItemKind::Objective);
    view->redraw();

    const Color enemyColor = engine.system<MinimapSystem>().colorOf(*enemy.getComponent<MinimapItem>());
    const Color goalColor = engine.system<MinimapSystem>().colorOf(*goal.getComponent<MinimapItem>());
    std::size_t blockAt = 0, enemyAt = 0;
    for (std::size_t i = 0; i < shapes->shapes().size(); ++i) {
        if (shapes->shapes()[i].color == kBlock) blockAt = i;
        if (shapes->shapes()[i].color == enemyColor) enemyAt = i;
    }
    EXPECT_LT(blockAt, enemyAt) << "markers draw over the ground";
    const auto arrows = polygonsOf(goalColor);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NEAR(arrows[0].x, 100, 1e-3f);
    EXPECT_GT(arrows[0].y, 190) << "on the bottom rim, the way south";
    EXPECT_EQ(shapes->pointsOf(shapes->shapes()[blockAt]).size(), 4u);

    // Redrawing replaces the drawing rather than adding to it.
    const std::size_t count = shapes->shapes().size();
    view->redraw();
    EXPECT_EQ(shapes->shapes().size(), count);
}

// Frames only mark the drawing stale; whoever reads it next (the screen, the console's `ui`) gets the
// map as things stand, drawn once for that read, and a drawing read twice is not drawn again.
TEST_F(MinimapViewTest, AFramesMapIsDrawnWhenItIsRead) {
    auto& ground = create("City").addComponent<MinimapGround>();
    ground.add({20, -5}, {30, 5}, kBlock);
    for (const auto& [yaw, centre] : {std::pair{0.0f, Vec2{150, 100}}, {90.0f, Vec2{100, 50}}}) {
        SCOPED_TRACE(yaw);
        player->transform().setEulerAngles({0, yaw, 0});
        stepFrames(1);
        const auto blocks = polygonsOf(kBlock);
        ASSERT_EQ(blocks.size(), 1u);
        expectNear(blocks[0], centre);
    }
    // Not stale: reading again draws nothing new, even though the player turned meanwhile.
    player->transform().setEulerAngles({0, -90, 0});
    expectNear(polygonsOf(kBlock).at(0), {100, 50});
    stepFrames(1);
    expectNear(polygonsOf(kBlock).at(0), {100, 150});
}

} // namespace
} // namespace gw::test
