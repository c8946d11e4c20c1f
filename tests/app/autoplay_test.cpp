// The bot plays the game from a fresh data folder, through the menus and the first three levels, and
// leaves the progress a player who won them would have.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "GameApp.h"
#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace gw::app {
namespace {

struct BotRun {
    int exitCode = -1;
    std::vector<nlohmann::json> lines;
    std::vector<AutoplayLevelResult> results;
};

BotRun runBot(const std::string& dataDir, std::vector<int> levels, std::uint64_t seed,
              const std::string& execFile = {}) {
    SoundManager::applicationIsQuitting = false; // each run is a new process as far as the service knows
    LaunchOptions o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dataDir;
    o.autoplay = true;
    o.autoplayLevels = std::move(levels);
    o.execFile = execFile;
    GameApp app(o);
    app.console().setOutput([](std::string_view) {});
    BotRun run;
    app.setAutoplayOutput([&](std::string_view line) { run.lines.push_back(nlohmann::json::parse(line)); });
    run.exitCode = app.run();
    run.results = app.autoplay()->results();
    return run;
}

TEST(AutoplayTest, WinsTheFirstThreeLevelsFromAFreshFolder) {
    test::LogCapture log;
    const std::string dir = test::freshTempDir("autoplay-1-3");
    BotRun run = runBot(dir, {1, 2, 3}, 5);

    EXPECT_EQ(run.exitCode, 0) << log.dump();
    ASSERT_EQ(run.lines.size(), 4u) << log.dump();
    const int quota[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
        const nlohmann::json& l = run.lines[static_cast<std::size_t>(i)];
        SCOPED_TRACE(l.dump());
        EXPECT_EQ(l["level"], i + 1);
        EXPECT_EQ(l["won"], true);
        EXPECT_GE(l["kills"].get<int>(), quota[i]);
        EXPECT_GT(l["seconds"].get<double>(), 0);
        EXPECT_NE(l["clockLeft"], "");
        EXPECT_GE(l["shotsFired"].get<int>(), quota[i]);
    }
    const nlohmann::json& summary = run.lines.back();
    EXPECT_EQ(summary["summary"], "autoplay");
    EXPECT_EQ(summary["won"], 3);
    EXPECT_EQ(summary["levels"], 3);
    // Coins never fall: the balance after each level is at least the one before.
    EXPECT_LE(run.results[0].coins, run.results[1].coins);
    EXPECT_LE(run.results[1].coins, run.results[2].coins);

    SettingsStore store(dir);
    EXPECT_EQ(store.getInt(kLevelNo), 4);
    EXPECT_EQ(store.getInt(kTotalLevels), 4);
    const int coins = store.getInt(kCoins);
    EXPECT_GE(coins, 300);
    EXPECT_LE(coins, 597);
    EXPECT_EQ(run.results[2].coins, coins);
}

// A lost level ends on the fail panel; the bot leaves through its main-menu button and moves on, and
// finds the next level still locked.
TEST(AutoplayTest, ALostLevelGoesOnThroughTheFailPanel) {
    test::LogCapture log;
    const std::string dir = test::freshTempDir("autoplay-lost");
    // The player is struck dead as soon as there is one (the earlier lines find no player and fail).
    std::ofstream script(dir + "/die.exec");
    for (int t = 2; t <= 120; t += 2)
        script << t << " kill Player\n";
    script.close();
    BotRun run = runBot(dir + "/data", {1, 2}, 3, dir + "/die.exec");

    EXPECT_NE(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3u) << log.dump();
    EXPECT_EQ(run.lines[0]["level"], 1);
    EXPECT_EQ(run.lines[0]["won"], false);
    EXPECT_FALSE(run.lines[0].contains("locked"));
    EXPECT_EQ(run.lines[1]["level"], 2);
    EXPECT_EQ(run.lines[1]["locked"], true);
    EXPECT_EQ(run.lines[2]["won"], 0);
    EXPECT_EQ(SettingsStore(dir + "/data").getInt(kTotalLevels), 0);
}

// A level the player has not reached is locked in the menu: the bot says so and does not play it.
TEST(AutoplayTest, ALockedLevelIsReportedAndTheRunFails) {
    test::LogCapture log;
    const std::string dir = test::freshTempDir("autoplay-locked");
    BotRun run = runBot(dir, {4}, 1);

    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.lines.size(), 2u);
    EXPECT_EQ(run.lines[0]["level"], 4);
    EXPECT_EQ(run.lines[0]["won"], false);
    EXPECT_EQ(run.lines[0]["locked"], true);
    EXPECT_EQ(run.lines[1]["won"], 0);
    EXPECT_TRUE(log.contains("level 4 is locked"));
}

} // namespace
} // namespace gw::app
