// The level clock, kill counting and the two ends of a level.
#include <gtest/gtest.h>

#include "common/ProgressKeys.h"
#include "level_scene.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/store/SettingsSystem.h"

namespace gw::test {
namespace {

// Drives levels in the level-flow scene by reporting kills, ticks and damage to the manager or the
// player, then checks the HUD, the stored settings, the log and the ad count. The clock is held
// until the objective is dismissed, so a test that needs it running presses skipObjective first.
// The manager's waits count game time, so a slowed or zero time scale stretches or halts them
// while run() goes on. Interstitials are compared with a count taken just before the step under
// test.
constexpr float kNearStop = 0.000001f;
// A frame or two after a near stop, the kit's easing has only just begun raising it.
constexpr float kNearlyStopped = 0.0001f;

class GameplayManagerTest : public LevelSceneTest {
  protected:
    int linesEqual(std::string_view text) const {
        int n = 0;
        for (const LogLine& l : log.lines())
            n += l.text == text;
        return n;
    }
    // Takes the first line that begins with the 11 characters of "Coins Value" and parses the
    // rest, std::stoi skipping leading blanks. Without a match reward keeps its old value, so the
    // result must be tested before reward is used.
    bool loggedReward(int& reward) const {
        for (const LogLine& l : log.lines())
            if (l.text.rfind("Coins Value", 0) == 0) return reward = std::stoi(l.text.substr(11)), true;
        return false;
    }
    // Reports the kills straight to the manager, so no enemy has to die in the scene. The limit is
    // that of the level just started, for example 4 for level 6.
    void killQuota() {
        for (int i = 0; i < loader().enemyLimit; ++i)
            manager().checkEnemyTotalDeath();
    }
};

TEST_F(GameplayManagerTest, ClockStartsFromTheLevelTableAndNotOutsideIt) {
    const struct {
        int level;
        float minutes, seconds;
    } cases[] = {{1, 2, 2}, {5, 1, 30},  {6, 2, 20}, {7, 3, 30},
                 {9, 2, 1}, {10, 4, 15}, {0, 0, 0},  {11, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        startLevel(c.level);
        EXPECT_EQ(manager().selectedLevel, c.level);
        EXPECT_EQ(manager().minutes, c.minutes);
        EXPECT_EQ(manager().seconds, c.seconds);
        // isStopTime is true while the clock runs, so false here means it is held.
        EXPECT_FALSE(manager().isStopTime) << "the clock waits for the objective";
    }
}

TEST_F(GameplayManagerTest, ClockTextAfterRunningTicks) {
    // Ticks are given by hand, so the text depends on no frame timing. Seconds have no leading
    // zero: level 5 starts at 1:30, and 25 ticks give 1:5.
    const struct {
        int level, ticks;
        const char* text;
    } cases[] = {
        {9, 1, "2:0"},  // 2:01 rolls over to 1 minute 60 seconds, still showing the old minutes
        {9, 2, "1:59"}, //
        {1, 2, "2:0"},  {1, 3, "1:59"}, {5, 25, "1:5"}, {10, 75, "3:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        startLevel(c.level);
        press("skipObjective");
        for (int i = 0; i < c.ticks; ++i)
            manager().timerFunction();
        EXPECT_EQ(clockText(), c.text);
        EXPECT_FALSE(shown(hud().failPanel));
    }
}

TEST_F(GameplayManagerTest, LevelFailsOnTheSixtyMPlusSthTick) {
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        startLevel(level);
        press("skipObjective");
        // Level 5 starts at 1:30, so 60 * 1 + 30 gives 90 ticks: 89 leave it running and the 90th
        // fails it. The total is taken before the loop because ticking changes minutes and
        // seconds.
        const int ticks = static_cast<int>(60 * manager().minutes + manager().seconds);
        for (int i = 1; i < ticks; ++i)
            manager().timerFunction();
        EXPECT_FALSE(shown(hud().failPanel));
        manager().timerFunction();
        EXPECT_TRUE(shown(hud().failPanel));
        EXPECT_EQ(clockText(), "0:0");
    }
}

TEST_F(GameplayManagerTest, TicksKeepTheGridOfTheFirstRunAndStopWithGameTime) {
    startLevel(1);
    run(0.5f);
    press("skipObjective");
    // With the 0.5 s before the press this makes 0.95 s, just short of the first whole second
    // since the level started. A tick counted from the press would come only at 1.5 s.
    run(0.45f);
    EXPECT_EQ(clockText(), "") << "no running tick yet";
    run(0.1f); // the grid's next second comes half a second after the objective was dismissed
    EXPECT_EQ(clockText(), "2:1");

    engine.setTimeScale(0);
    run(5);
    EXPECT_EQ(clockText(), "2:1") << "a stopped game time halts the grid";
    engine.setTimeScale(1);
    run(0.9f);
    EXPECT_EQ(clockText(), "2:1");
    run(0.1f); // the grid went on from where it stood
    EXPECT_EQ(clockText(), "2:0");
}

TEST_F(GameplayManagerTest, WinningStoresTheRewardAndProgressThenShowsTheSuccessPanel) {
    // The stored total becomes the larger of its old value and the level after the one won:
    // winning level 1 raises 0 to 2, while winning level 2 leaves 7 alone.
    const struct {
        int level, totalBefore;
        bool ratingPrompt;
        int totalAfter;
    } cases[] = {{1, 0, true, 2}, {2, 7, false, 7}, {4, 4, true, 5}, {10, 10, false, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Without this, loggedReward would find the previous case's reward line and the check one
        // kill short of the quota would fail.
        log.clear();
        settings().setInt(kTotalLevels, c.totalBefore);
        settings().setInt(kCoins, 500);
        startLevel(c.level);
        press("skipObjective");
        const int requests = interstitialRequests();
        for (int i = 1; i < loader().enemyLimit; ++i)
            manager().checkEnemyTotalDeath();
        int reward = 0;
        EXPECT_FALSE(loggedReward(reward)) << "one kill short of the quota";
        manager().checkEnemyTotalDeath();

        ASSERT_TRUE(loggedReward(reward));
        EXPECT_GE(reward, 100);
        EXPECT_LE(reward, 199);
        EXPECT_EQ(hud().ScoreComplete->text(), std::to_string(reward));
        EXPECT_EQ(manager().deadEnemy->text(), std::to_string(loader().enemyLimit));
        EXPECT_EQ(settings().getInt(kCoins), 500 + reward);
        EXPECT_EQ(engine.time().timeScale, kNearStop);
        EXPECT_FALSE(shown(hud().successPanel));

        // The kit's time easing brings game time back: the 2.5 s wait ends about 7 s later.
        run(6);
        EXPECT_FALSE(shown(hud().successPanel));
        run(1.5f);
        EXPECT_TRUE(shown(hud().successPanel));
        EXPECT_EQ(linesEqual("complete"), 1);
        EXPECT_EQ(shown(hud().rateUsPanel), c.ratingPrompt);
        EXPECT_EQ(settings().getInt(kLevelNo), c.level + 1);
        EXPECT_EQ(settings().getInt(kTotalLevels), c.totalAfter);
        EXPECT_EQ(interstitialRequests(), requests + 1);
        // A won level's clock stops and leaves the screen, with the pause button.
        EXPECT_FALSE(manager().isStopTime);
        EXPECT_FALSE(shown(hud().timerPanal));
        EXPECT_FALSE(shown(hud().pauseBtn));

        manager().checkEnemyTotalDeath(); // beyond the quota: nothing starts
        run(3);
        EXPECT_LT(engine.time().timeScale, kNearlyStopped) << "levelEndDelay, 3 s of game time later";
        EXPECT_EQ(interstitialRequests(), requests + 1) << "no fail panel: no second interstitial";
        EXPECT_EQ(linesEqual("complete"), 1);
        EXPECT_EQ(settings().getInt(kCoins), 500 + reward);
    }
}

// The quota only schedules the cut scene, which appears about 3 s later with the character moved
// to spawn position 0. The test then calls levelCompletee itself, standing in for the end of the
// last shot.
TEST_F(GameplayManagerTest, LevelSixEndsThroughItsClosingCutScene) {
    startLevel(6);
    press("skipObjective");
    EXPECT_EQ(loader().enemyLimit, 4);
    killQuota();
    int reward = 0;
    EXPECT_FALSE(loggedReward(reward)) << "four kills start the cut scene, not the completion";
    run(2.9f);
    EXPECT_FALSE(shown(manager().lvl6CutScene));
    run(0.2f);
    EXPECT_TRUE(shown(manager().lvl6CutScene));
    const Vec3 at = manager().character->transform().position();
    EXPECT_FLOAT_EQ(at.x, spawnPosition(0).x);
    EXPECT_FLOAT_EQ(at.z, spawnPosition(0).z);

    // Counted again here to cover the completion alone: levelCompletee makes one request at once,
    // and a second has come by the time the success panel is up.
    const int requests = interstitialRequests();
    manager().levelCompletee();
    EXPECT_FALSE(manager().isStopTime);
    EXPECT_FALSE(shown(hud().pauseBtn));
    EXPECT_FALSE(shown(hud().timerPanal));
    EXPECT_TRUE(loggedReward(reward));
    EXPECT_EQ(interstitialRequests(), requests + 1);
    run(7.5f);
    EXPECT_TRUE(shown(hud().successPanel));
    EXPECT_EQ(settings().getInt(kLevelNo), 7);
    EXPECT_EQ(interstitialRequests(), requests + 2);
}

TEST_F(GameplayManagerTest, TimingOutShowsTheFailPanelWithTwoInterstitials) {
    startLevel(3);
    press("skipObjective");
    manager().minutes = 0;
    manager().seconds = 2;
    const int requests = interstitialRequests();
    run(2.1f);
    ASSERT_TRUE(shown(hud().failPanel));
    EXPECT_EQ(linesEqual("fail"), 1);
    EXPECT_EQ(clockText(), "0:0");
    EXPECT_FALSE(manager().isStopTime);
    EXPECT_FALSE(shown(hud().timerPanal));
    EXPECT_FALSE(shown(hud().pauseBtn));
    EXPECT_FALSE(shown(manager().minimapTarget));
    EXPECT_LT(engine.time().timeScale, kNearlyStopped);
    EXPECT_EQ(interstitialRequests(), requests + 1);

    manager().levelFail(); // ignored behind the fail panel
    EXPECT_EQ(linesEqual("fail"), 1);
    EXPECT_EQ(interstitialRequests(), requests + 1);

    run(8); // the easing brings game time back; levelEndDelay asks again and nearly stops it again
    EXPECT_EQ(interstitialRequests(), requests + 2);
    EXPECT_EQ(settings().getInt(kLevelNo), 3) << "losing writes nothing";
    // has() tells a key that was not written from one that holds 0.
    EXPECT_FALSE(settings().has(kCoins));
}

// The panel appears between 0.75 s and 0.85 s after the deadly hit. A timeout only slows time to a
// near stop, from which the easing recovers; a death sets the scale to exactly 0, so there is one
// interstitial instead of two.
TEST_F(GameplayManagerTest, ThePlayersDeathFailsTheLevelAndFreezesTheGame) {
    startLevel(2);
    press("skipObjective");
    const int requests = interstitialRequests();
    auto* player = named("Player").getComponent<ShooterPlayer>();
    player->applyDamage(1000, {}, nullptr, DamageKind::Bullet);
    run(0.75f);
    EXPECT_FALSE(shown(hud().failPanel));
    run(0.1f);
    EXPECT_TRUE(shown(hud().failPanel));
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    run(10);
    EXPECT_EQ(engine.time().timeScale, 0.0f) << "frozen behind the fail panel; levelEndDelay never runs";
    EXPECT_EQ(interstitialRequests(), requests + 1);
}

// Kills go on counting after levelFail, so filling the quota still pays, stores the next level and
// leaves both panels up together.
TEST_F(GameplayManagerTest, AWinBehindTheFailPanelStillPaysAndShowsTheSuccessPanel) {
    startLevel(3);
    press("skipObjective");
    manager().levelFail();
    killQuota();
    int reward = 0;
    EXPECT_TRUE(loggedReward(reward));
    EXPECT_EQ(settings().getInt(kCoins), reward);
    run(8);
    EXPECT_TRUE(shown(hud().failPanel));
    EXPECT_TRUE(shown(hud().successPanel));
    EXPECT_EQ(settings().getInt(kLevelNo), 4);
}

TEST_F(GameplayManagerTest, AWonLevelCanNoLongerFail) {
    startLevel(1);
    press("skipObjective");
    manager().minutes = 0;
    manager().seconds = 20;
    killQuota();
    run(8);
    ASSERT_TRUE(shown(hud().successPanel));
    const std::string clock = clockText();
    run(25); // long past the old 0:0
    EXPECT_EQ(clockText(), clock) << "the clock stopped with the win";
    // The direct call checks a guard of its own: a stopped clock alone would not keep a later
    // death from failing the level.
    manager().levelFail(); // a death after the win
    EXPECT_FALSE(shown(hud().failPanel));
    EXPECT_EQ(linesEqual("fail"), 0);
}

// Both levels start at 0:0, so the first tick must fail them instead of counting down to -1.
// Searching for a minus sign catches a negative value in the minutes or the seconds.
TEST_F(GameplayManagerTest, AClockWithNoTimeFailsAtOnceAndNeverGoesNegative) {
    for (int level : {0, 11}) {
        SCOPED_TRACE(level);
        startLevel(level);
        press("skipObjective");
        manager().timerFunction();
        EXPECT_TRUE(shown(hud().failPanel));
        EXPECT_EQ(clockText().find('-'), std::string::npos) << clockText();
    }
}

} // namespace
} // namespace gw::test
