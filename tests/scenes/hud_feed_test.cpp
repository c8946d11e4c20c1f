// The HUD's live part read from the player: health, the red edge towards an attacker, the hit and kill
// marks on the crosshair, the weapon and its rounds.
#include "scenes/HudFeed.h"

#include <gtest/gtest.h>

#include "platform/kits/shooter/player_test_scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"

namespace gw::test {
namespace {

// Builds a canvas with a HudFeed, hands it the widgets it writes to and the player it reads, then
// checks what those widgets show. The tests never call the feed directly: they damage the player,
// fire or switch weapons, step frames, and read back the bar's fill, the shapes and the text. A
// change therefore needs a stepped frame before it can be checked.
class HudFeedTest : public PlayerYard {
  protected:
    HudFeedTest() {
        Object& canvas = create("Canvas");
        canvas.addComponent<Canvas>();
        feed = &canvas.addComponent<scenes::HudFeed>();
        Object& bar = scene->createObject("PlayerHealth", canvas);
        bar.addComponent<Image>().setFillMethod(FillMethod::Horizontal);
        feed->health = bar.addComponent<PlayerHealth>();
        Object& edges = scene->createObject("Edges", canvas);
        edges.addComponent<RectLayout>().stretch();
        // The view box puts the bands' points in screen units, which the expected positions below
        // rely on.
        edges.addComponent<Shapes>().setViewBox(scenes::HudFeed::kScreen);
        feed->damageEdges = *edges.getComponent<Shapes>();
        feed->hitMarker = scene->createObject("Marker", canvas).addComponent<Shapes>();
        feed->weaponText = scene->createObject("Weapon", canvas).addComponent<Text>();
        feed->player = player();
        stepSeconds(0.6f); // the first weapon is ready
    }
    Shapes& edges() { return *feed->damageEdges; }
    Shapes& marker() { return *feed->hitMarker; }
    float healthFill() { return feed->health->object().getComponent<Image>()->fillAmount(); }
    Vec2 edgeCentre() {
        Vec2 sum{0, 0};
        for (Vec2 p : edges().pointsOf(edges().shapes().front()))
            sum = sum + p;
        // Dividing by 4 takes the band to be a four-cornered shape; front() also needs at least
        // one band, so check the count first.
        return sum / 4;
    }
    void shoot() {
        tapAndStep("fire");
        // The pause lets the next tap fire another shot.
        stepSeconds(0.3f);
    }
    scenes::HudFeed* feed = nullptr;
};

TEST_F(HudFeedTest, EachHitTakenShowsARedEdgeTowardsTheAttackerAndLowersTheHealthBar) {
    // The player stands at the origin facing +z.
    const struct {
        const char* from;
        Vec3 attacker;
        Vec2 near; // the band's centre lies near this point of the 1280 x 720 screen
    } cases[] = {
        {"ahead", {0, 1, 20}, {640, 20}},
        {"behind", {0, 1, -20}, {640, 700}},
        {"left", {-20, 1, 0}, {20, 360}},
        {"right", {20, 1, 0}, {1260, 360}},
    };
    // Damage adds up across the cases, so the expected fill runs 0.9, 0.8, 0.7, 0.6.
    float health = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        player().applyDamage(10, c.attacker, nullptr, DamageKind::Bullet);
        health -= 10;
        stepFrames(1);
        EXPECT_FLOAT_EQ(healthFill(), health / 100);
        ASSERT_EQ(edges().shapes().size(), 1u);
        const Vec2 centre = edgeCentre();
        EXPECT_NEAR(centre.x, c.near.x, 25);
        EXPECT_NEAR(centre.y, c.near.y, 25);
        // Outlasting the fade also clears the band before the next case, which expects exactly
        // one.
        stepSeconds(scenes::HudFeed::kHurtSeconds + 0.05f);
        EXPECT_TRUE(edges().shapes().empty()) << "faded";
    }
    // Two quick hits show two bands.
    player().applyDamage(5, {-20, 1, 0}, nullptr, DamageKind::Bullet);
    // No frame runs between the two hits, so the feed has to pick up both in a single update.
    player().applyDamage(5, {20, 1, 0}, nullptr, DamageKind::Bullet);
    stepFrames(1);
    EXPECT_EQ(edges().shapes().size(), 2u);
}

TEST_F(HudFeedTest, AHitGivenMarksTheCrosshairAndAKillMarksItLargerInRed) {
    TargetBox& box = target({0, 1.7f, 8});
    // Two shots deal 68 and three deal 102, hence the kill on the third.
    ASSERT_TRUE(inventory().selectWeapon(0)); // the pistol: 34 a shot
    stepSeconds(0.5f);
    tapAndStep("fire");
    ASSERT_EQ(box.hits, 1);
    ASSERT_EQ(marker().shapes().size(), 4u);
    // A copy, because the marker's list is emptied before the kill's shape is compared with this
    // one.
    const Shapes::Shape hit = marker().shapes().front();
    stepSeconds(scenes::HudFeed::kHitSeconds + 0.05f);
    EXPECT_TRUE(marker().shapes().empty());

    shoot();
    // Tapped without the pause in shoot(), so the mark is read while still fresh.
    tapAndStep("fire"); // the third: a kill
    ASSERT_TRUE(box.isDead());
    EXPECT_EQ(player().killsDealt, 1);
    ASSERT_EQ(marker().shapes().size(), 4u);
    const Shapes::Shape kill = marker().shapes().front();
    EXPECT_FALSE(kill.color == hit.color);
    EXPECT_GT(kill.width, hit.width);

    shoot(); // into the dead box: no hit counted, no new mark
    // The killing shot counts as a hit too.
    EXPECT_EQ(player().hitsDealt, 3);
}

TEST_F(HudFeedTest, TheWeaponLineFollowsTheCurrentWeaponAndItsRounds) {
    stepFrames(1);
    const Weapon& rifle = inventory().current();
    // Built from the weapon's own fields, before firing, with a full magazine: 30 rounds and 90
    // spare would read "30 / 90" after the name.
    const std::string full =
        rifle.displayName + "  " + std::to_string(rifle.magazineSize) + " / " + std::to_string(rifle.ammo);
    EXPECT_EQ(feed->weaponText->text(), full);
    tapAndStep("fire");
    stepFrames(1);
    // A shot takes one round from the magazine and leaves the spare rounds alone.
    EXPECT_EQ(feed->weaponText->text(), rifle.displayName + "  " + std::to_string(rifle.magazineSize - 1) +
                                            " / " + std::to_string(rifle.ammo));
    ASSERT_TRUE(inventory().selectWeapon(4));
    stepFrames(1);
    // rfind from position 0 can match only at the start, so this checks that the line begins with
    // the new weapon's name.
    EXPECT_EQ(feed->weaponText->text().rfind(inventory().current().displayName, 0), 0u);
}

} // namespace
} // namespace gw::test
