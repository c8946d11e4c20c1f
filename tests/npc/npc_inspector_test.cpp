/*
 * Sets up three brains, lets them run and reads back the JSON that npcsCommand writes, expecting a
 * single line with the brains in the order they were created, and a refusal with a message when an
 * argument is given.
 */
#include "npc/NpcInspector.h"

#include <nlohmann/json.hpp>

#include "npc_scene.h"

namespace gw::test {
namespace {

using NpcInspectorTest = NpcYard;

TEST_F(NpcInspectorTest, OneLineWithEveryBrain) {
    placePlayer({0, 1.05f, 8});
    npc("Guard", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    npc("Hunter", {5, 0, 0}, 0, [](AI& b) { b.huntPlayer = true; });
    // The ground reaches 50 m from the middle, so at 200 there is no navigation mesh to stand on
    // and the report gives its root as none.
    npc("Lost", {200, 0, 200});
    stepSeconds(1.5f);

    std::string line, error;
    ASSERT_TRUE(npcsCommand({}, line, error));
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const auto json = nlohmann::json::parse(line);
    ASSERT_EQ(json["npcs"].size(), 3u);
    const auto& guard = json["npcs"][0];
    EXPECT_EQ(guard["name"], "Guard");
    EXPECT_EQ(guard["kind"], "soldier");
    EXPECT_EQ(guard["faction"], 2);
    EXPECT_EQ(guard["root"], "StandWatch");
    EXPECT_EQ(guard["target"], "Player");
    EXPECT_EQ(guard["targetVisible"], true);
    EXPECT_EQ(guard["hitPoints"], 100);
    EXPECT_EQ(guard["position"].size(), 3u);
    EXPECT_TRUE(guard["AnimState"].is_number());
    EXPECT_EQ(json["npcs"][1]["kind"], "hunter");
    EXPECT_EQ(json["npcs"][1]["root"], "AttackTarget");
    EXPECT_EQ(json["npcs"][2]["root"], "none");

    EXPECT_FALSE(npcsCommand({"extra"}, line, error));
    EXPECT_EQ(error, "takes no arguments");
}

} // namespace
} // namespace gw::test
