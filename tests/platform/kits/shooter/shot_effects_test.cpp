// What shots leave for the window to draw: nothing unless the effects are shown (a headless run keeps
// none); then a flash at the muzzle, a tracer every third player shot and every NPC shot, a dust puff
// and a hole where a bullet strikes a wall, blood and no hole on what can be hurt. Holes fade out after
// 10 s of game time and stand still while the game is frozen.
#include <gtest/gtest.h>

#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/player_test_scene.h"
#include "platform/render/Effects.h"

namespace gw::test {
namespace {

class ShotEffectsTest : public PlayerYard {
  protected:
    Weapon& readyPistol() {
        stepSeconds(0.5f);
        EXPECT_TRUE(inventory().selectWeapon(0));
        stepSeconds(0.5f);
        return inventory().current();
    }
    EffectsSystem& fx() { return engine.system<EffectsSystem>(); }
};

TEST_F(ShotEffectsTest, HiddenEffectsKeepNothing) {
    box("Wall", {0, 1.7f, 8}, {4, 4, 1});
    readyPistol();
    for (int i = 0; i < 3; ++i) {
        tapAndStep("fire");
        stepSeconds(0.4f);
    }
    EXPECT_EQ(inventory().current().shotsFired, 3);
    EXPECT_TRUE(fx().holes().empty());
    EXPECT_TRUE(fx().particles().empty());
    EXPECT_TRUE(fx().flashes().empty());
}

TEST_F(ShotEffectsTest, AShotFlashesAndItsImpactShowsWhatItStruck) {
    fx().setShown(true);
    struct Case {
        const char* name;
        bool target;
        ImpactKind kind;
        std::size_t holes;
    } cases[] = {{"a wall", false, ImpactKind::Dust, 1}, {"a body", true, ImpactKind::Blood, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& struck = c.target ? target({0, 1.7f, 8}).object() : box("Wall", {0, 1.7f, 8}, {4, 4, 1});
        Weapon& pistol = readyPistol();
        fx().sceneUnloaded(*scene); // forget the last case's
        tapAndStep("fire");
        ASSERT_EQ(fx().flashes().size(), 1u);
        EXPECT_LT(distance(fx().flashes()[0].position, pistol.transform().position()), 1.0f);
        ASSERT_FALSE(fx().particles().empty());
        EXPECT_EQ(fx().particles()[0].kind, c.kind);
        EXPECT_LT(distance(fx().particles()[0].position, pistol.lastHitPoint), 0.5f);
        ASSERT_EQ(fx().holes().size(), c.holes);
        if (c.holes) {
            Vec3 at, normal;
            ASSERT_TRUE(EffectsSystem::place(fx().holes()[0], at, normal));
            EXPECT_NEAR(at.z, 7.5f, 0.01f) << "on the near face";
            EXPECT_NEAR(normal.z, -1, 1e-3f) << "facing the shooter";
        }
        engine.destroy(struck);
        stepSeconds(0.5f);
    }
}

TEST_F(ShotEffectsTest, EveryThirdPlayerShotAndEveryNpcShotLeavesATracer) {
    fx().setShown(true);
    box("Wall", {0, 1.7f, 20}, {8, 8, 1});
    readyPistol();
    int tracers = 0;
    for (int i = 0; i < 6; ++i) {
        tapAndStep("fire");
        tracers += static_cast<int>(fx().tracers().size());
        stepSeconds(0.4f); // each tracer is gone long before the next shot
    }
    EXPECT_EQ(tracers, 2);

    Object& npc = create("Rifleman");
    NpcAttack& attack = npc.addComponent<NpcAttack>();
    attack.spread = 0;
    stepFrames(1);
    attack.fireFrom({0, 0.4f, 5}, {0, 20.4f, 5}); // straight up: no impact
    ASSERT_EQ(fx().tracers().size(), 1u);
    EXPECT_NEAR(fx().tracers()[0].to.y, 0.4f + attack.range, 0.01f);
}

// The flashes that light their surroundings: the nearest to the eye first, as many as there are
// lights, each fading out over the flash's life.
TEST_F(ShotEffectsTest, TheFlashesNearestTheEyeBecomeLightsThatFadeWithThem) {
    fx().setShown(true);
    FlashLight lights[3];
    EXPECT_EQ(fx().flashLights({}, lights), 0u);
    for (float z : {9.0f, 2.0f, 30.0f, 5.0f, 1.0f})
        fx().shot({0, 0, z}, {0, 0, z + 1}, false);
    ASSERT_EQ(fx().flashLights({}, lights), 3u);
    EXPECT_FLOAT_EQ(lights[0].position.z, 1);
    EXPECT_FLOAT_EQ(lights[1].position.z, 2);
    EXPECT_FLOAT_EQ(lights[2].position.z, 5);
    EXPECT_FLOAT_EQ(lights[0].strength, 1);
    FlashLight all[8];
    EXPECT_EQ(fx().flashLights({0, 0, 40}, all), 5u);
    EXPECT_FLOAT_EQ(all[0].position.z, 30);
    EXPECT_FLOAT_EQ(all[4].position.z, 1);
    stepFrames(1);
    ASSERT_EQ(fx().flashLights({}, lights), 3u);
    EXPECT_NEAR(lights[0].strength, 1 - (1.0f / 60) / EffectsSystem::kFlashSeconds, 1e-3f);
    stepSeconds(EffectsSystem::kFlashSeconds);
    EXPECT_EQ(fx().flashLights({}, lights), 0u) << "out with the flashes";
}

TEST_F(ShotEffectsTest, HolesFadeOverTheirLastSecondsAndStandStillWhileFrozen) {
    fx().setShown(true);
    fx().impact({0, 1, 0}, {0, 0, -1}, ImpactKind::Dust);
    EXPECT_FLOAT_EQ(EffectsSystem::holeOpacity(0), 1);
    EXPECT_FLOAT_EQ(EffectsSystem::holeOpacity(7), 1);
    EXPECT_FLOAT_EQ(EffectsSystem::holeOpacity(8.5f), 0.5f);
    engine.setTimeScale(0, "test");
    stepSeconds(12);
    EXPECT_EQ(fx().holes().size(), 1u) << "frozen with the game";
    engine.setTimeScale(1, "test");
    stepSeconds(9);
    EXPECT_EQ(fx().holes().size(), 1u);
    stepSeconds(1.2f);
    EXPECT_TRUE(fx().holes().empty());
    EXPECT_TRUE(fx().particles().empty());
}

// A hole rides on what it was shot into and goes with it; a swing or a bash with the gun leaves none.
TEST_F(ShotEffectsTest, AHoleRidesOnItsSurfaceAndOnlyBulletsMakeThem) {
    fx().setShown(true);
    Object& car = box("Car", {0, 1.7f, 8}, {4, 4, 1});
    readyPistol();
    tapAndStep("fire");
    ASSERT_EQ(fx().holes().size(), 1u);
    car.transform().setPosition({10, 1.7f, 8}); // it drives off
    Vec3 at, normal;
    ASSERT_TRUE(EffectsSystem::place(fx().holes()[0], at, normal));
    EXPECT_NEAR(at.x, 10, 0.2f);
    EXPECT_NEAR(at.z, 7.5f, 0.02f);
    EXPECT_NEAR(normal.z, -1, 1e-3f);
    engine.destroy(car);
    stepFrames(1);
    EXPECT_TRUE(fx().holes().empty());

    Object& wall = box("Wall", {0, 1.7f, 1.2f}, {4, 4, 0.4f}); // within a bash's reach
    stepSeconds(0.5f);
    fx().sceneUnloaded(*scene);
    tapAndStep("melee");
    stepSeconds(0.5f);
    EXPECT_EQ(inventory().current().lastHitObject.get(), &wall);
    EXPECT_TRUE(fx().holes().empty());
    EXPECT_TRUE(fx().particles().empty());
}

// In first person the flash and the tracer start at the end of the barrel in view, for every weapon: at
// the muzzle of the model in the arms' hands, or of the stand-in when the model's file cannot be loaded.
TEST_F(ShotEffectsTest, TheShotStartsAtTheEndOfTheBarrelInView) {
    fx().setShown(true);
    box("Wall", {0, 1.7f, 30}, {8, 8, 1});
    stepSeconds(0.5f);
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        const bool standIn = slot == 5; // the rifle again, its model's file gone
        ASSERT_TRUE(inventory().selectWeapon(standIn ? 1 : slot));
        stepSeconds(1.0f);
        Weapon& w = inventory().current();
        if (standIn) w.model = nullptr;
        Vec3 end;
        Mat4 socket;
        if (standIn) {
            const Object& tip = w.muzzle.deref();
            ASSERT_TRUE(tip.activeInHierarchy()); // the model shows in first person
            end = tip.transform().position();
        } else {
            ASSERT_TRUE(w.model.deref().socketWorld("muzzle", socket)) << log.dump();
            end = socket.transformPoint({0, 0, 0});
        }
        // The end lies well ahead of the grip.
        EXPECT_GT(w.transform().inverseTransformPoint(end).z, 0.15f);
        fx().sceneUnloaded(*scene);
        tapAndStep("fire");
        ASSERT_FALSE(fx().flashes().empty());
        // The hands breathe a little between the look and the shot.
        EXPECT_LT(distance(fx().flashes()[0].position, end), standIn ? 1e-3f : 0.015f);
        stepSeconds(1.5f);
    }
    EXPECT_TRUE(log.errors().empty()) << log.dump();
}

} // namespace
} // namespace gw::test
