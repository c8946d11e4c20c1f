// Guns sound where they fire and where their bullets land: the shot from the shooter (muffled when the
// weapon is silenced), the impact at the hit point, flesh on what can be hurt and a strike on the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/player_test_scene.h"

namespace gw::test {
namespace {

struct Heard {
    std::string source, clip;
    Vec3 at;
};

class GunSoundsTest : public PlayerYard {
  protected:
    GunSoundsTest() {
        engine.system<AudioSystem>().addPlayObserver([this](const AudioSource& s, const AudioClip& c) {
            heard.push_back({s.object().name(), c.name(), s.transform().position()});
        });
    }
    // The pistol, raised and ready, with what was heard so far forgotten.
    Weapon& readyPistol() {
        stepSeconds(0.5f);
        EXPECT_TRUE(inventory().selectWeapon(0));
        stepSeconds(0.5f);
        heard.clear();
        return inventory().current();
    }
    std::vector<Heard> heard;
};

TEST_F(GunSoundsTest, ThePlayersShotSoundsFromTheWeaponAndItsImpactAtTheHitPoint) {
    struct Case {
        const char* name;
        bool silenced;
        bool target; // a box that can be hurt straight ahead, else a plain wall there
        const char* shot;
        const char* impact;
    };
    const Case cases[] = {
        {"loud shot at a target", false, true, "gun_shot", "bullet_hit_flesh"},
        {"silenced shot at a target", true, true, "silenced_gun_shot", "bullet_hit_flesh"},
        {"loud shot at a wall", false, false, "gun_shot", "bullet_hit_wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object& hitBox = c.target ? target({0, 1.7f, 8}).object() : box("Wall", {0, 1.7f, 8}, {1, 1, 1});
        Weapon& pistol = readyPistol();
        pistol.silenced = c.silenced;
        const float startBefore = pistol.shootStartTime;
        tapAndStep("fire");
        ASSERT_EQ(heard.size(), 2u);
        EXPECT_EQ(heard[0].source, pistol.object().name());
        EXPECT_EQ(heard[0].clip, c.shot);
        EXPECT_EQ(heard[1].clip, c.impact);
        EXPECT_LT(distance(heard[1].at, pistol.lastHitPoint), 1e-3f);
        EXPECT_NEAR(heard[1].at.z, 7.5f, 0.01f) << "on the box's near face";
        EXPECT_GT(pistol.shootStartTime, startBefore) << "the shot still marks when shooting started";
        engine.destroy(hitBox);
        stepSeconds(0.5f);
    }
}

TEST_F(GunSoundsTest, AnUnarmedSwingSoundsOnlyWhereItLands) {
    TargetBox& near = target({0, 1.7f, 1.3f});
    stepSeconds(0.5f);
    inventory().setOwned(1, false);
    inventory().currentWeapon = rig.unarmed;
    rig.unarmed->object().setActive(true);
    stepSeconds(0.5f);
    heard.clear();
    tapAndStep("fire");
    EXPECT_TRUE(heard.empty()) << "a swing makes no shot";
    stepSeconds(0.3f);
    ASSERT_EQ(near.hits, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].clip, "bullet_hit_flesh");
    EXPECT_NEAR(heard[0].at.z, 0.8f, 0.01f);
}

TEST_F(GunSoundsTest, AnNpcShotSoundsFromTheNpcAndLandsOnTheTarget) {
    Object& npc = create("Rifleman");
    npc.transform().setPosition({0, 0, 5});
    NpcAttack& attack = npc.addComponent<NpcAttack>();
    attack.spread = 0;
    TargetBox& box = target({0, 0.4f, 15});
    stepFrames(1);
    heard.clear();

    attack.fireFrom({0, 0.4f, 5}, {0, 0.4f, 15});
    ASSERT_EQ(box.hits, 1);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].source, "Rifleman");
    EXPECT_EQ(heard[0].clip, "gun_shot");
    EXPECT_EQ(heard[1].clip, "bullet_hit_flesh");
    EXPECT_NEAR(heard[1].at.z, 14.5f, 0.01f);

    heard.clear();
    attack.fireFrom({0, 0.4f, 5}, {0, 20.4f, 5}); // straight up: a miss
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].clip, "gun_shot");
    EXPECT_EQ(box.hits, 1);
}

} // namespace
} // namespace gw::test
