/*
 * Takes an NPC with a child model from hurt to dead and follows the model's up vector: untouched
 * while hit points remain, partly tipped midway through the fall, flat and motionless afterwards.
 */
#include "platform/kits/shooter/DeathPose.h"

#include <gtest/gtest.h>

#include "platform/kits/shooter/NpcDamage.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using DeathPoseTest = EngineFixture;

TEST_F(DeathPoseTest, ADeadBodyFallsOntoTheGroundAndLiesThereUntilRemoved) {
    Object& npc = create("Soldier");
    npc.transform().setEulerAngles({0, 90, 0});
    auto& damage = npc.addComponent<NpcDamage>();
    damage.hitPoints = 50;
    Object& model = scene->createObject("Model", npc);
    stepFrames(1);

    damage.applyDamage(20, {}, nullptr, DamageKind::Bullet);
    stepFrames(2);
    EXPECT_EQ(npc.getComponent<DeathPose>(), nullptr) << "still alive";
    EXPECT_NEAR(model.transform().up().y, 1, 1e-4f);

    damage.applyDamage(40, {}, nullptr, DamageKind::Bullet);
    stepSeconds(DeathPose::kFallSeconds * 0.5f);
    const float halfway = model.transform().up().y;
    // Loose bounds on purpose: the model must have left upright (1) without having reached flat
    // (0).
    EXPECT_LT(halfway, 0.99f);
    EXPECT_GT(halfway, 0.1f);
    stepSeconds(DeathPose::kFallSeconds);
    // Lying on its back: its up points along the ground, away from where it faced.
    const Vec3 up = model.transform().up();
    EXPECT_NEAR(up.y, 0, 1e-3f);
    // A 90 degree turn about y makes the NPC face +x, so a fall onto its back swings up from +y to
    // -x.
    EXPECT_NEAR(up.x, -1, 1e-3f);
    EXPECT_NEAR(model.transform().localPosition().y, DeathPose::kLyingLift, 1e-4f);
    stepSeconds(2);
    EXPECT_NEAR(model.transform().up().x, -1, 1e-3f) << "held";
}

} // namespace
} // namespace gw::test
