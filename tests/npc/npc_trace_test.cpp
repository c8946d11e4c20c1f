// The NPC brain through the trace and the `npcs` inspector: a patrolling soldier that sees the player
// turns to attack, and with the trace off none of its events costs an allocation.
#include "npc/NpcInspector.h"

#include <nlohmann/json.hpp>

#include "npc_scene.h"
#include "platform/core/Trace.h"
#include "platform/render/DebugLabels.h"
#include "platform/render/DebugLines.h"
#include "support/CountingAllocator.h"

namespace gw::test {
namespace {

class NpcTraceTest : public NpcYard {
  protected:
    ~NpcTraceTest() override { Trace::stop(); }

    void startTrace() {
        Trace::startCallback(
            [this](std::string_view line) { events.push_back(nlohmann::json::parse(line)); });
    }
    static nlohmann::json inspect(std::string_view name) {
        std::string line, error;
        EXPECT_TRUE(npcsCommand({}, line, error)) << error;
        const nlohmann::json all = nlohmann::json::parse(line);
        for (const nlohmann::json& npc : all["npcs"])
            if (npc["name"] == std::string(name)) return npc;
        ADD_FAILURE() << "no NPC " << name << " in " << line;
        return {};
    }
    std::vector<nlohmann::json> named(std::string_view event) const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& e : events)
            if (e["event"] == std::string(event)) out.push_back(e);
        return out;
    }

    std::vector<nlohmann::json> events;
};

TEST_F(NpcTraceTest, APatrollerThatSeesThePlayerTurnsToAttack) {
    startTrace();
    WaypointGroup& group = route({{0, 0, 5}, {8, 0, 5}});
    AI& brain = npc("Patroller", {0, 0, 0}, 0, [&](AI& b) {
        b.waypointGroup = group;
        b.factionNum = 2;
    });
    stepSeconds(2);
    nlohmann::json seen = inspect("Patroller");
    EXPECT_EQ(seen["root"], "Patrol");
    EXPECT_EQ(seen["routine"], "Patrol");
    EXPECT_TRUE(seen["target"].is_null()) << "the player is behind the wall";

    rig.shooter->invulnerable = false; // its hits reach the player, who has enough to live through them
    rig.shooter->hitPoints = 1e6f;
    placePlayer({4, 1.05f, 14});
    ASSERT_TRUE(stepUntil(5, [&] { return std::string_view(brain.currentRoutine()) == "AttackTarget"; }));
    seen = inspect("Patroller");
    EXPECT_EQ(seen["root"], "Patrol") << "the attack runs inside the patrol";
    EXPECT_EQ(seen["routine"], "AttackTarget");
    EXPECT_EQ(seen["target"], "Player");
    ASSERT_TRUE(stepUntil(5, [&] { return attack(brain).shotsFired > 0; }));

    const auto entered = named("NPC routine entered");
    ASSERT_GE(entered.size(), 2u);
    EXPECT_EQ(entered[0]["routine"], "Patrol");
    EXPECT_EQ(entered[1]["routine"], "AttackTarget");
    EXPECT_EQ(entered[1]["npc"], "Patroller");
    const auto targets = named("NPC target changed");
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets[0]["target"], "Player");
    EXPECT_EQ(targets[0]["why"], "query");
    const auto shots = named("NPC shot fired");
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(shots[0]["target"], "Player");
    EXPECT_EQ(shots[0]["hit"], "Player") << "no spread, nothing between them";
    // Each hit names its shooter and where the player stood.
    ASSERT_TRUE(stepUntil(2, [&] { return !named("player hit").empty(); }));
    const nlohmann::json hit = named("player hit")[0];
    EXPECT_EQ(hit["by"], "Patroller");
    EXPECT_GT(hit["damage"].get<double>(), 0);
    EXPECT_NEAR(hit["x"].get<double>(), 4, 1e-3);
    EXPECT_NEAR(hit["z"].get<double>(), 14, 1e-3);

    // Killed by the player's side: the death counts, and a companion's would not.
    AI& companion = npc("Companion", {-6, 0, 0}, 0, [](AI& b) { b.followOnUse = true; });
    stepFrames(2);
    const Vec3 diedAt[] = {brain.object().transform().position(), companion.object().transform().position()};
    for (AI* dying : {&brain, &companion})
        dying->CharacterDamageComponent->applyDamage(1000, {}, nullptr, DamageKind::Cheat);
    const auto deaths = named("NPC died");
    ASSERT_EQ(deaths.size(), 2u);
    EXPECT_EQ(deaths[0], (nlohmann::json{{"event", "NPC died"},
                                         {"npc", "Patroller"},
                                         {"counted", true},
                                         {"x", deaths[0]["x"]},
                                         {"y", deaths[0]["y"]},
                                         {"z", deaths[0]["z"]},
                                         {"frame", deaths[0]["frame"]},
                                         {"time", deaths[0]["time"]},
                                         {"realTime", deaths[0]["realTime"]}}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(deaths[i]["x"].get<double>(), diedAt[i].x, 1e-3) << i;
        EXPECT_NEAR(deaths[i]["z"].get<double>(), diedAt[i].z, 1e-3) << i;
    }
    EXPECT_EQ(deaths[1]["counted"], false);
}

TEST_F(NpcTraceTest, HearingAShotNamesItsCause) {
    startTrace();
    npc("Listener", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    placePlayer({0, 1.05f, -15}); // behind its back, in front of the wall
    walker().crouched = true;     // sneaking: too far for the closest-target query, not for its ears
    stepSeconds(1.1f);
    weapon().shootStartTime = now();
    stepSeconds(0.5f);
    const auto targets = named("NPC target changed");
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets[0]["why"], "hearing");
}

TEST_F(NpcTraceTest, DebugOverlayLabelsEveryBrainAndDrawsItsSight) {
    npc("Guard", {0, 0, 0}, 0, [](AI& b) { b.factionNum = 2; });
    placePlayer({0, 1.05f, 8});
    stepSeconds(1.5f);
    std::string out, error;
    ASSERT_TRUE(debugCommand({"npcs", "on"}, out, error)) << error;
    stepFrames(1);
    const DebugLabels& labels = engine.system<DebugLabels>();
    ASSERT_EQ(labels.labels().size(), 1u);
    EXPECT_EQ(labels.labels()[0].text, "Guard: AttackTarget -> Player");
    EXPECT_FALSE(engine.system<DebugLines>().lines().empty());

    ASSERT_TRUE(debugCommand({"npcs", "off"}, out, error));
    stepFrames(2);
    EXPECT_TRUE(labels.labels().empty());
    EXPECT_TRUE(engine.system<DebugLines>().lines().empty()) << "the brains stopped drawing";
    EXPECT_FALSE(debugCommand({"npcs"}, out, error));
    EXPECT_EQ(error, "needs npcs on|off");
}

// A patroller that finds the (invulnerable) player, shoots at it, loses it behind the wall and goes back
// to its patrol: routines, targets and shots change every few frames. With the trace off a
// steady-state stretch of such frames allocates nothing at all; the same stretch traced reports them.
TEST_F(NpcTraceTest, TraceOffCostsNoAllocations) {
    WaypointGroup& group = route({{-4, 0, 4}, {4, 0, 4}});
    npc("Walker", {0, 0, 0}, 0, [&](AI& b) {
        b.factionNum = 2;
        b.waypointGroup = group;
    });
    auto seenThenLost = [&] {
        placePlayer({0, 1.05f, 10});
        stepSeconds(2);
        placePlayer({0, 1.05f, -40}); // behind the wall: they give up 6 s later
        stepSeconds(8);
    };
    // Routine frame pools, hit buffers, paths and clips made on first use grow to their size here.
    for (int i = 0; i < 3; ++i)
        seenThenLost();

    const long before = bench::allocationCount;
    seenThenLost();
    seenThenLost();
    EXPECT_EQ(bench::allocationCount - before, 0);

    startTrace();
    seenThenLost();
    for (const char* event : {"NPC routine entered", "NPC target changed", "NPC shot fired"})
        EXPECT_FALSE(named(event).empty()) << event;
}

} // namespace
} // namespace gw::test
