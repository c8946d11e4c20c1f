/*
 * Checks which items the minimap collects and where it places them. collect() rebuilds the list of
 * marks from the items in the scene, measures each from the player and, by default, turns the
 * result with the player's heading. The marks point at live items, so after an item is destroyed
 * the list must be collected again before it is read.
 */
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/math/MathExpect.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kits/minimap/MinimapItem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

class MinimapTest : public EngineFixture {
  protected:
    MinimapItem& place(const char* name, MinimapItemKind kind, Vec3 at, float yaw = 0) {
        Object& o = create(name);
        o.transform().setPosition(at);
        o.transform().setEulerAngles({0, yaw, 0});
        return o.addComponent<MinimapItem>(kind);
    }
    // Searches only the last collect() and gives null for an item left off the map. The pointer is
    // into `marks`, so it must not be kept past the next collect().
    const MinimapMark* find(const char* name) const {
        for (const MinimapMark& m : marks)
            if (m.item->name() == name) return &m;
        return nullptr;
    }
    MinimapSystem& minimap() { return engine.system<MinimapSystem>(); }
    std::vector<MinimapMark> marks;
};

TEST_F(MinimapTest, HiddenInactiveAndDisabledItemsAreLeftOutUntilShownAgain) {
    place("Player", MinimapItemKind::Player, {});
    MinimapItem& enemy = place("Enemy", MinimapItemKind::Enemy, {5, 0, 5});
    MinimapItem& body = place("Body", MinimapItemKind::Enemy, {1, 0, 1});
    MinimapItem& companion = place("Companion", MinimapItemKind::Companion, {2, 0, 0});
    MinimapItem& civilian = place("Civilian", MinimapItemKind::Civilian, {0, 0, 2});

    // Three separate ways off the map: the item hidden, its object inactive, its component
    // disabled.
    body.hide();
    companion.object().setActive(false);
    civilian.setEnabled(false);
    minimap().collect(marks);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].item->name(), "Player");
    EXPECT_EQ(marks[1].item, &enemy);

    body.show();
    companion.object().setActive(true);
    engine.destroy(enemy.object());
    minimap().collect(marks);
    // Player, Body and Companion. The civilian is still disabled and the enemy is gone.
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_TRUE(find("Body") && find("Companion") && !find("Enemy"));
}

TEST_F(MinimapTest, OffsetsAreRelativeToThePlayerAndTurnWithItsHeading) {
    place("Player", MinimapItemKind::Player, {10, 3, 20}, 90); // facing east (+X)
    place("Ahead", MinimapItemKind::Enemy, {14, 0, 20}, 90);
    place("Right", MinimapItemKind::Companion, {10, 0, 17});
    place("Far", MinimapItemKind::Enemy, {200, 0, 20});
    place("Goal", MinimapItemKind::Objective, {10, 0, 140});
    minimap().setRadius(50);

    minimap().collect(marks);
    // Both Far, at 190 m, and Goal, at 120 m, lie beyond the 50 m radius, but an objective is kept
    // and moved to the edge.
    ASSERT_EQ(marks.size(), 4u) << "the far enemy is off the map";
    // Offsets are x to the right and y ahead. Ahead is 4 m east of a player facing east, so it
    // lands at (0, 4), and the difference in height plays no part.
    EXPECT_TRUE(near(find("Ahead")->offset, {0, 4}));
    // Headings are relative to the player: 90 - 90 = 0.
    EXPECT_NEAR(find("Ahead")->heading, 0, 1e-3f);
    EXPECT_TRUE(near(find("Right")->offset, {3, 0}));
    // The objective, 120 m to the player's left, waits at the edge.
    EXPECT_TRUE(near(find("Goal")->offset, {-50, 0}));
    // The offset divided by the radius: -50 / 50 = -1.
    EXPECT_TRUE(near(find("Goal")->normalized, {-1, 0}));
    EXPECT_TRUE(find("Goal")->atEdge);

    minimap().setRotatesWithPlayer(false); // north up
    minimap().collect(marks);
    // With north up, x is east and y is north, so the same 4 m east becomes (4, 0) and headings
    // stay absolute.
    EXPECT_TRUE(near(find("Ahead")->offset, {4, 0}));
    EXPECT_NEAR(find("Ahead")->heading, 90, 1e-3f);
    EXPECT_TRUE(near(find("Right")->offset, {0, -3}));
    EXPECT_TRUE(near(find("Goal")->offset, {0, 50}));
    EXPECT_TRUE(near(find("Player")->offset, {0, 0}));

    // A negative radius is refused with a log line, and the previous 50 stays in force.
    minimap().setRadius(-1);
    EXPECT_EQ(minimap().radius(), 50);
    EXPECT_TRUE(log.contains("radius"));
}

} // namespace
} // namespace gw::test
