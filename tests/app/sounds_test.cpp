// A real run sounds like a fight: the bot plays the first three levels and the trace hears every shot
// the player fires from the player's weapon, the soldiers' own shots, the bullets landing, the soldiers
// calling out in the voices group, and those calls captioned with the speaker's name.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "common/CaptionTable.h"
#include "platform/core/Trace.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

TEST(SoundsTest, TheBotsFightIsHeardAndCaptioned) {
    test::LogCapture log;
    std::vector<nlohmann::json> events;
    Trace::startCallback([&](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    SoundManager::applicationIsQuitting = false; // a new process as far as the sound service knows
    LaunchOptions o;
    o.headless = true;
    o.seed = 5;
    o.dataDir = test::freshTempDir("sounds-bot");
    o.autoplay = true;
    o.autoplayLevels = {1, 2, 3};
    std::vector<nlohmann::json> results;
    int exitCode = -1;
    {
        GameApp app(o);
        app.console().setOutput([](std::string_view) {});
        app.setAutoplayOutput([&](std::string_view line) { results.push_back(nlohmann::json::parse(line)); });
        exitCode = app.run();
    }
    Trace::stop();
    ASSERT_EQ(exitCode, 0) << log.dump();
    ASSERT_EQ(results.size(), 4u);
    ASSERT_EQ(results.back()["won"], 3);

    std::set<std::string> npcs; // every brain that ran a routine
    for (const nlohmann::json& e : events)
        if (e["event"] == "NPC routine entered") npcs.insert(e["npc"].get<std::string>());
    ASSERT_FALSE(npcs.empty());

    int playerShots = 0, npcShots = 0, fleshHits = 0, npcVoices = 0;
    std::set<std::string> spoken;
    for (const nlohmann::json& e : events) {
        if (e["event"] != "sound played") continue;
        const std::string clip = e["clip"], source = e["source"], channel = e["channel"];
        const bool fromNpc = npcs.count(source) > 0;
        if (clip == "gun_shot" || clip == "silenced_gun_shot") {
            EXPECT_EQ(channel, "effects");
            ++(fromNpc ? npcShots : playerShots);
        }
        if (clip == "bullet_hit_flesh") ++fleshHits;
        if (clip.rfind("voice_", 0) == 0) {
            EXPECT_EQ(channel, "voices") << clip;
            EXPECT_TRUE(fromNpc) << source << " says " << clip;
            ++npcVoices;
            spoken.insert(source);
        }
    }
    EXPECT_EQ(playerShots, results.back()["shotsFired"].get<int>())
        << "one shot sound per shot the bot fired";
    EXPECT_GE(npcShots, 1) << "the soldiers fire back";
    EXPECT_GE(fleshHits, results.back()["kills"].get<int>()) << "every kill took at least one hit";
    EXPECT_GE(npcVoices, 1);

    int soldierCaptions = 0;
    for (const nlohmann::json& e : events) {
        if (e["event"] != "caption shown") continue;
        const std::string speaker = e["speaker"], text = e["text"];
        if (!spoken.count(speaker)) continue;
        ++soldierCaptions;
        bool known = false;
        for (const CaptionEntry& c : kCaptionTable)
            known |= c.kind == CaptionKind::Voice && c.text == text;
        EXPECT_TRUE(known) << text;
    }
    EXPECT_GE(soldierCaptions, 1) << "voice captions are on by default";
}

} // namespace
} // namespace gw::app
