// Levels played headless through console commands, as an --exec script drives the game.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/ProgressKeys.h"
#include "level/LevelStatus.h"
#include "level/UITextTypeWriter.h"
#include "level_scene.h"
#include "platform/backend/headless/HeadlessRunner.h"
#include "platform/core/Console.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/pathmover/PathMover.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"

namespace gw::test {
namespace {

// The console and its handlers belong to the fixture: each output line lands in `answers`, and the
// handlers capture `this` to reach the engine of the running test. Commands therefore act on
// whichever scene is active when they run, not on the one present at registration.
class LevelConsoleTest : public LevelSceneTest {
  protected:
    LevelConsoleTest() {
        console.setOutput([this](std::string_view line) { answers.emplace_back(line); });
        console.add("button", "button HANDLER", [this](const Console::Args& a, std::string&, std::string& e) {
            // The size test comes first, so a[0] is read only when there is exactly one argument.
            // The result of the press becomes the command's result, and its error text goes back
            // through `e`.
            return a.size() == 1 && engine.system<UiSystem>().pressButton(a[0], e);
        });
        console.add("status", "status", [](const Console::Args&, std::string& out, std::string&) {
            out = levelStatus();
            return true;
        });
        console.add("kill", "kill OBJECT | kill enemies N", killCommand);
        console.add("timescale", "timescale V", [this](const Console::Args& a, std::string&, std::string& e) {
            double v = 0;
            // Accepts a scale from 0 to 100. The parsed number arrives in `v`, and a failed parse
            // returns before the engine's time scale is touched.
            if (a.size() != 1 || !parseFloatArg(a[0], 0, 100, v, e)) return false;
            engine.setTimeScale(static_cast<float>(v));
            return true;
        });
    }

    // Runs "SECONDS COMMAND" lines against the running scene, from its current real time.
    void play(std::string_view script, double seconds) {
        // Commands run inside the frame callback, so `seconds` has to reach past the last
        // command's time; a command due later than that is not run.
        ConsoleScript parsed = parseConsoleScript(script);
        // ASSERT leaves only play(), so the calling test goes on after a bad script. The message
        // is evaluated on failure alone, which keeps front() off an empty list.
        ASSERT_TRUE(parsed.errors.empty()) << parsed.errors.front();
        // Script times count from this call. If an earlier play() ended at 3.0 s, a "0.5" line is
        // due at 3.5 s, so one test can chain several scripts.
        const double start = engine.time().realtimeSinceStartup;
        std::size_t next = 0;
        RunLimits limits;
        limits.seconds = seconds;
        HeadlessRunner::run(engine, limits, [&](double now) {
            // Runs every command that has come due, in script order, even when several fall in one
            // frame. `next` lives outside the callback, so no command runs twice. The small
            // tolerance keeps a command from slipping a frame when the summed times round just
            // below its due time.
            while (next < parsed.commands.size() && start + parsed.commands[next].at <= now + 1e-9)
                console.execute(parsed.commands[next++].words);
            return true;
        });
    }

    nlohmann::json status() {
        console.execute("status");
        // Takes the newest output line as the whole answer, so the status has to be printed as a
        // single line; parse() throws on anything that is not JSON.
        return nlohmann::json::parse(answers.back());
    }

    Console console;
    std::vector<std::string> answers;
};

TEST_F(LevelConsoleTest, StatusReportsTheLevelClockKillsAndShownPanels) {
    startLevel(9);
    nlohmann::json s = status();
    EXPECT_EQ(s["levelno"], 9);
    EXPECT_EQ(s["panels"], nlohmann::json::array({"objectivPanel"}));
    EXPECT_EQ(s["clockRunning"], false);

    // The button is pressed at 0.2 s, which leaves 1.3 s of play before the status is read. Level
    // 9 starts at spawn index 8, so the expected x is 10 * 8 + 5 = 85.
    play("0.2 button skipObjective\n", 1.5);
    s = status();
    EXPECT_EQ(s["clock"], "2:0");
    EXPECT_EQ(s["clockRunning"], true);
    EXPECT_EQ(s["kills"], 0);
    EXPECT_EQ(s["quota"], 6);
    EXPECT_EQ(s["panels"], nlohmann::json::array({"timerPanal"}));
    EXPECT_FLOAT_EQ(s["player"][0].get<float>(), spawnPosition(8).x);
}

// No startLevel() here: the level number comes from the settings alone, while the clock and kills
// have no level to come from and must be null rather than zero.
TEST_F(LevelConsoleTest, StatusWithoutALevelFlowHasOnlyTheStoredLevel) {
    settings().setInt(kLevelNo, 3);
    nlohmann::json s = status();
    EXPECT_EQ(s["levelno"], 3);
    EXPECT_TRUE(s["clock"].is_null());
    EXPECT_TRUE(s["kills"].is_null());
    EXPECT_EQ(s["panels"], nlohmann::json::array());
}

TEST_F(LevelConsoleTest, KillRefusesWhatItCannotKill) {
    startLevel(2);
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"kill", "needs OBJECT"},
        {"kill Nobody", "no active object named 'Nobody'"},
        {"kill Floor", "'Floor' has no damage component"},
        {"kill enemies 0", "0 is outside 1.."},
        {"kill enemies many", "'many' is not a whole number"},
        {"kill enemies 2", "no living enemy to kill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The log gathers over the whole test; clearing it makes each row prove its own message
        // instead of finding one left by an earlier row.
        log.clear();
        EXPECT_FALSE(console.execute(c.line));
        EXPECT_TRUE(log.contains(c.error)) << log.dump();
    }
}

TEST_F(LevelConsoleTest, KillingThePlayerFailsTheLevel) {
    startLevel(2);
    play("0.5 button skipObjective\n"
         "1.0 kill Player\n",
         2.5);
    EXPECT_EQ(status()["panels"], nlohmann::json::array({"failPanel"}));
    log.clear();
    EXPECT_FALSE(console.execute("kill Player"));
    EXPECT_TRUE(log.contains("'Player' is already dead"));
}

TEST_F(LevelConsoleTest, PauseAndResumeThroughTheButtons) {
    startLevel(3);
    // The pause comes 1.1 s after the skip and lasts 1.4 s until this script ends, during which
    // the clock must hold at 2:1. The next script gives 1.05 s of play after the resume, enough
    // for one tick to 2:0.
    play("0.5 button skipObjective\n"
         "1.6 button pause\n",
         3);
    nlohmann::json paused = status();
    EXPECT_EQ(paused["panels"], nlohmann::json::array({"timerPanal", "pausePanel"}));
    EXPECT_EQ(paused["clock"], "2:1");
    play("0.0 button resume\n", 1.05);
    nlohmann::json resumed = status();
    EXPECT_EQ(resumed["panels"], nlohmann::json::array({"timerPanal"}));
    EXPECT_EQ(resumed["clock"], "2:0");
}

TEST_F(LevelConsoleTest, ARunThatTimesOutEndsOnTheFailPanelAndRestarts) {
    startLevel(5); // 1:30
    // The skip at 1.0 s leaves 91 s of play, one more than the 90 s on the clock, so the level has
    // just timed out when the status is read.
    play("1.0 button skipObjective\n", 92);
    nlohmann::json s = status();
    EXPECT_EQ(s["clock"], "0:0");
    EXPECT_EQ(s["panels"], nlohmann::json::array({"failPanel"}));
    EXPECT_EQ(s["levelno"], 5);

    play("0.0 button levelFailRestart\n", 0.1);
    s = status();
    EXPECT_EQ(engine.activeScene().buildIndex(), 2);
    EXPECT_EQ(s["panels"], nlohmann::json::array({"objectivPanel"}));
    EXPECT_EQ(s["levelno"], 5);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
}

TEST_F(LevelConsoleTest, ALevelPlaysToItsEndThroughTheConsole) {
    // Has to be set before startLevel(), because the scene builder reads it during the load.
    withSoldiers = true;
    // Makes level 3 the highest level stored, so completing it must raise both the total and the
    // current level to 4.
    settings().setInt(kTotalLevels, 3);
    startLevel(3);
    const std::string objective = UITextTypeWriter::objectiveText(3);
    // Allows 0.1 s for each character plus 0.2 s of slack: a text of 40 characters gets 4.2 s.
    play("", 0.1f * static_cast<float>(objective.size()) + 0.2f);
    EXPECT_EQ(named("objectiveText").getComponent<Text>()->text(), objective);
    EXPECT_FALSE(shown(loader().levels[2])) << "no soldier before the objective is dismissed";

    play("0.0 button skipObjective\n"
         "2.0 kill enemies 3\n",
         3);
    nlohmann::json s = status();
    EXPECT_EQ(s["kills"], 3);
    EXPECT_EQ(s["quota"], 4);
    EXPECT_EQ(s["clock"], "1:59");
    EXPECT_EQ(manager().deadEnemy->text(), "3");

    // Three kills are already counted, so this one meets the quota of 4 and ends the level.
    play("0.0 kill enemies 1\n", 8);
    s = status();
    EXPECT_EQ(s["kills"], 4);
    EXPECT_EQ(s["panels"], nlohmann::json::array({"successPanel"}));
    const int coins = settings().getInt(kCoins);
    EXPECT_GE(coins, 100);
    EXPECT_LE(coins, 199);
    EXPECT_EQ(settings().getInt(kLevelNo), 4);
    EXPECT_EQ(settings().getInt(kTotalLevels), 4);

    play("0.0 button next\n", 0.1);
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(settings().getInt(kLevelSelection), 1);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(log.count(LogLevel::Error), 0) << log.dump();
    EXPECT_FALSE(log.contains("can't find Navmesh")) << "the soldiers stood on the yard's mesh";
}

// `kills` is the running total after each row, not the row's own share, because the level is not
// restarted between rows. `moverStopped` is compared only for a body that has a PathMover, which
// in this scene is the civilian.
TEST_F(LevelConsoleTest, OnlyEnemyBodiesCount) {
    withSoldiers = true;
    startLevel(3);
    press("skipObjective");
    const struct {
        const char* name;
        int kills;
        bool markerHidden, moverStopped;
    } cases[] = {
        {"Civilian", 0, false, true},
        {"Companion", 0, false, false},
        {"Soldier4", 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the kill and read two frames after it, so the body has to outlast those
        // frames.
        Object& body = named(c.name);
        console.execute(std::string("kill ") + c.name);
        stepFrames(2); // the body-removal component runs first on the next frame
        EXPECT_EQ(loader().enemyDeathCounter, c.kills);
        EXPECT_EQ(body.getComponent<MinimapItem>()->isHidden(), c.markerHidden);
        if (auto* mover = body.getComponent<PathMover>()) {
            EXPECT_EQ(mover->isStopped(), c.moverStopped);
        }
    }
}

} // namespace
} // namespace gw::test
