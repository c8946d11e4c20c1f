// The HUD's buttons and operations, and the typed objective.
#include <gtest/gtest.h>

#include "ads/UserPreferences.h"
#include "audio/AudioClipsSource.h"
#include "common/ProgressKeys.h"
#include "level/UITextTypeWriter.h"
#include "level_scene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/store/SettingsSystem.h"

namespace gw::test {
namespace {

// Works the HUD in a started level, through its buttons or by calling the handlers directly, and
// checks the time scale, the panels, the stored progress, the ad count and the opened links.
// Pausing and the tutorial set the time scale to 0, and the handlers that close them must bring it
// back to 1 for the level to go on. A second group follows the typewriter letter by letter; its
// expected texts depend on the game time added up so far, so its steps cannot be reordered.
constexpr float kNearStop = 0.000001f;

using GameplayUiTest = LevelSceneTest;

TEST_F(GameplayUiTest, PauseStopsEverythingAndResumeRestartsTheClock) {
    startLevel(2);
    press("skipObjective");
    const int requests = interstitialRequests();
    press("pause");
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_FALSE(manager().isStopTime);
    EXPECT_TRUE(shown(hud().pausePanel));
    EXPECT_FALSE(shown(manager().minimapTarget));
    EXPECT_EQ(interstitialRequests(), requests + 1);
    const std::string clock = clockText();
    run(3);
    EXPECT_EQ(clockText(), clock);

    press("resume");
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_TRUE(manager().isStopTime);
    EXPECT_FALSE(shown(hud().pausePanel));
    EXPECT_TRUE(shown(manager().minimapTarget));
    EXPECT_EQ(interstitialRequests(), requests + 1) << "resuming asks for no ad";
}

// resume sets isStopTime to true whatever it was before, so pausing while the objective is up
// leaves the clock running afterwards.
TEST_F(GameplayUiTest, ResumeRunsTheClockEvenIfItWasStoppedBefore) {
    startLevel(2);
    ASSERT_FALSE(manager().isStopTime); // the objective is still up
    hud().pause();
    hud().resume();
    EXPECT_TRUE(manager().isStopTime);
}

TEST_F(GameplayUiTest, LeavingButtonsResetTimeAndLoadTheirScene) {
    // levelCompRestart lowers the stored level by one, here 5 to 4, because a real win has already
    // stored the following level. The other handlers leave the number alone. Restarts load build
    // index 2, the rest index 1.
    const struct {
        const char* handler;
        int scene, levelNo, levelSelection, interstitials;
    } cases[] = {
        {"pauseRestart", 2, 5, 0, 0},     {"pauseMainMenu", 1, 5, 0, 0},    {"levelEndMainMenu", 1, 5, 0, 1},
        {"levelCompRestart", 2, 4, 0, 0}, {"levelFailRestart", 2, 5, 0, 1}, {"next", 1, 5, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handler);
        settings().setInt(kLevelSelection, 0);
        startLevel(5);
        // Starting from a nearly stopped time shows that the handler itself resets the scale. The
        // new scene becomes active during the next frame, hence the single step before its index
        // is read.
        engine.setTimeScale(kNearStop);
        const int requests = interstitialRequests();
        hud().callByName(c.handler);
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        EXPECT_EQ(interstitialRequests(), requests + c.interstitials);
        stepFrames(1);
        EXPECT_EQ(engine.activeScene().buildIndex(), c.scene);
        EXPECT_EQ(settings().getInt(kLevelNo), c.levelNo);
        EXPECT_EQ(settings().getInt(kLevelSelection), c.levelSelection);
    }
}

TEST_F(GameplayUiTest, RestartingFromTheSuccessPanelReplaysTheLevelJustWon) {
    // Winning level 3 could raise the total only to 4, so the 6 must survive both the win and the
    // restart.
    settings().setInt(kTotalLevels, 6);
    startLevel(3);
    press("skipObjective");
    for (int i = 0; i < 4; ++i)
        manager().checkEnemyTotalDeath();
    run(8);
    ASSERT_TRUE(shown(hud().successPanel));
    press("levelCompRestart");
    stepFrames(1);
    EXPECT_EQ(settings().getInt(kLevelNo), 3);
    EXPECT_EQ(settings().getInt(kTotalLevels), 6);
    EXPECT_EQ(manager().selectedLevel, 3);
}

TEST_F(GameplayUiTest, RatingPromptOpensTheStorePageOrCloses) {
    startLevel(1);
    hud().RateUsFunc();
    EXPECT_TRUE(shown(hud().rateUsPanel));
    EXPECT_FALSE(shown(manager().minimapTarget));
    press("rateUS");
    EXPECT_FALSE(shown(hud().rateUsPanel));
    ASSERT_EQ(engine.app().openedLinks().size(), 1u);
    EXPECT_EQ(engine.app().openedLinks()[0], UserPreferences::rateUsLink);

    hud().RateUsFunc();
    press("no");
    EXPECT_FALSE(shown(hud().rateUsPanel));
    EXPECT_EQ(engine.app().openedLinks().size(), 1u);

    hud().gamesPromotion("https://example.org/other-game");
    EXPECT_EQ(engine.app().openedLinks().back(), "https://example.org/other-game");
}

TEST_F(GameplayUiTest, TutorialFreezesTheGameUntilDismissed) {
    startLevel(1);
    press("skipObjective");
    // The meeting cut scene hides the controls before its tutorial; hiding them here too makes
    // their return through tutorialEnd visible.
    loader().isControlsActive(false);
    hud().tutorialShow(UITextTypeWriter::kTutorialMessage);
    EXPECT_TRUE(shown(hud().tutorialPanal));
    EXPECT_EQ(hud().tutorial->text(), UITextTypeWriter::kTutorialMessage);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    EXPECT_FALSE(shown(manager().minimapTarget));

    press("tutorialEnd");
    EXPECT_FALSE(shown(hud().tutorialPanal));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_TRUE(shown(manager().minimapTarget));
    const Vec3 at = manager().character->transform().position();
    EXPECT_FLOAT_EQ(at.x, spawnPosition(10).x);
    EXPECT_FLOAT_EQ(at.z, spawnPosition(10).z);
    for (const Handle<Object>& control : loader().playerControls)
        EXPECT_TRUE(shown(control));
}

TEST_F(GameplayUiTest, QuittingClearsThePlayButtonFlag) {
    startLevel(1);
    settings().setInt(kAamda, 1);
    engine.quitApplication();
    // The fallback 7 would show up if the key were missing, so 0 proves that the flag was written.
    EXPECT_EQ(settings().getInt(kAamda, 7), 0);
}

class TypewriterTest : public LevelSceneTest {
  protected:
    const std::string& typed() { return named("objectiveText").getComponent<Text>()->text(); }
};

TEST_F(TypewriterTest, TypesOneCharacterEveryTenthOfASecondOfGameTime) {
    startLevel(5); // the frame that ran the first run typed the first character
    const std::string objective = UITextTypeWriter::objectiveText(5);
    EXPECT_EQ(typed(), objective.substr(0, 1));
    // Characters come at 0, 0.1 and 0.2 s, hence three after 0.25 s. The 0.1 s after the stop
    // reaches 0.35 s, past the fourth at 0.3 s.
    run(0.25f);
    EXPECT_EQ(typed(), objective.substr(0, 3));

    engine.setTimeScale(0);
    run(2);
    EXPECT_EQ(typed(), objective.substr(0, 3)) << "typing stands still at time scale 0";
    engine.setTimeScale(1);
    run(0.1f);
    EXPECT_EQ(typed(), objective.substr(0, 4));
    run(0.1f * static_cast<float>(objective.size()));
    EXPECT_EQ(typed(), objective);
}

// Level 0 has no objective in the table, so the typewriter types what the Text component already
// holds.
TEST_F(TypewriterTest, ALevelOutsideTheTableTypesTheScenesOwnTextWithAClickAfterEachLetter) {
    for (const char* sceneText : {"Hi!", ""}) {
        SCOPED_TRACE(sceneText);
        settings().setInt(kLevelNo, 0);
        engine.setBuildList(
            {{"Scene", [sceneText](Scene& s) {
                  s.createObject("AudioClipsSource").addComponent<AudioClipsSource>().fillFromSynth();
                  Object& o = s.createObject("objectiveText");
                  o.addComponent<Text>().setText(sceneText);
                  o.addComponent<UITextTypeWriter>();
              }}});
        engine.loadSceneNow(0);
        AudioCapture& heard = engine.system<AudioSystem>().capture();
        stepFrames(1);
        // For the empty text substr(0, 1) yields an empty string and does not throw, since
        // position 0 equals the size, so one check serves both cases.
        const std::string text = sceneText;
        EXPECT_EQ(typed(), text.substr(0, 1));
        const std::uint64_t mark = heard.totalFrames();
        // At 60 frames a second the click is due 6 frames after the first letter, so 5 frames are
        // still silent and 7 include it.
        stepFrames(5);
        EXPECT_EQ(heard.peakSince(mark), 0.0f) << "the click follows its letter by 0.1 s";
        stepFrames(2);
        EXPECT_EQ(heard.peakSince(mark) > 0, !text.empty());
        run(0.3f);
        EXPECT_EQ(typed(), text);
        EXPECT_EQ(heard.peakSince(mark) > 0, !text.empty()) << "an empty story plays nothing";
    }
}

} // namespace
} // namespace gw::test
