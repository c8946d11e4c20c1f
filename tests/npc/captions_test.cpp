// A soldier's taunt reaches the captions with the soldier's name, through its voice channel.
#include "npc_scene.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/Trace.h"
#include "platform/ui/Captions.h"

namespace gw::test {
namespace {

using NpcCaptionsTest = NpcYard;

TEST_F(NpcCaptionsTest, ATauntIsCaptionedWithTheSpeakersName) {
    std::string traced;
    // Keeps the latest trace line about a shown caption; the callback writes to a local string by
    // reference.
    Trace::startCallback([&](std::string_view line) {
        if (line.find("caption shown") != std::string_view::npos) traced = line;
    });
    placePlayer({0, 1.05f, 8});
    AI& brain = npc("Sergeant Volk", {0, 0, 0}, 0, [](AI& b) {
        b.factionNum = 2;
        b.tauntSnds = {synth::voiceLine(synth::VoiceLine::TauntTooSlow)};
        // A chance of 1 and a single clip leave nothing to the draw.
        b.tauntChance = 1;
    });
    const CaptionSystem& captions = engine.system<CaptionSystem>();
    // The result is stored and not asserted at once, because a failed ASSERT returns from the test
    // and would skip Trace::stop(), leaving the callback with a reference to a dead string.
    const bool captioned = stepUntil(6, [&] { return !captions.lines().empty(); });
    Trace::stop();
    ASSERT_TRUE(captioned);
    EXPECT_EQ(brain.vocalFx->group(), AudioGroup::Voices);
    EXPECT_EQ(captions.lines()[0].speaker, "Sergeant Volk");
    EXPECT_EQ(captions.lines()[0].text, "Too slow, too slow!");
    EXPECT_NE(traced.find("\"speaker\":\"Sergeant Volk\""), std::string::npos) << traced;
}

} // namespace
} // namespace gw::test
