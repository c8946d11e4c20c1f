// What soldiers say never changes how a fight goes: the same fight with and without voice lines draws
// the same random numbers, fires the same shots and ends in the same place.
#include "npc_scene.h"

#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"

namespace gw::test {
namespace {

struct FightResult {
    int shots = 0;
    std::vector<Vec3> shotDirections;
    Vec3 position;
    std::uint32_t nextDraw = 0;      // the game's next random number once the fight is over
    std::vector<std::string> spoken; // voice clips, in order
};

// One fight in its own yard: a soldier who sees the player and shoots for a while.
class Fight : public NpcYard {
  public:
    void TestBody() override {}
    FightResult run(bool voiced) {
        engine.system<AudioSystem>().addPlayObserver([this](const AudioSource& s, const AudioClip& c) {
            if (s.group() == AudioGroup::Voices) result.spoken.push_back(c.name());
        });
        placePlayer({2, 1.05f, 10});
        AI& brain = npc("Sergeant", {0, 0, 0}, 0, [voiced](AI& b) {
            b.factionNum = 2;
            if (!voiced) return;
            b.alertSnds = {synth::voiceLine(synth::VoiceLine::AlertContact),
                           synth::voiceLine(synth::VoiceLine::AlertHalt)};
            b.tauntSnds = {synth::voiceLine(synth::VoiceLine::TauntComeOn),
                           synth::voiceLine(synth::VoiceLine::TauntMissed)};
            b.tauntChance = 1;
            b.tauntDelay = 0.5f;
        });
        NpcAttack& gun = attack(brain);
        gun.spread = 3;
        int seen = 0;
        stepUntil(8, [&] {
            if (gun.shotsFired != seen) {
                seen = gun.shotsFired;
                result.shotDirections.push_back(gun.lastShotDirection);
            }
            return false;
        });
        result.shots = gun.shotsFired;
        result.position = position(brain);
        result.nextDraw = engine.random().next();
        return result;
    }
    FightResult result;
};

TEST(VoiceDiceTest, VoiceLinesLeaveTheFightAsItWas) {
    // One engine at a time: each yard is gone before the next is built.
    const FightResult silent = Fight().run(false);
    const FightResult voiced = Fight().run(true);

    EXPECT_TRUE(silent.spoken.empty());
    ASSERT_GE(voiced.spoken.size(), 3u) << "an alert and taunts";
    EXPECT_EQ(voiced.spoken[0].rfind("voice_alert_", 0), 0u) << voiced.spoken[0];
    EXPECT_EQ(voiced.spoken[1].rfind("voice_taunt_", 0), 0u) << voiced.spoken[1];

    ASSERT_GT(silent.shots, 2);
    EXPECT_EQ(voiced.shots, silent.shots);
    ASSERT_EQ(voiced.shotDirections.size(), silent.shotDirections.size());
    for (std::size_t i = 0; i < silent.shotDirections.size(); ++i)
        EXPECT_EQ(voiced.shotDirections[i], silent.shotDirections[i]) << "shot " << i;
    EXPECT_EQ(voiced.position, silent.position);
    EXPECT_EQ(voiced.nextDraw, silent.nextDraw);
}

} // namespace
} // namespace gw::test
