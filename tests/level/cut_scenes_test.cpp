// Cut scenes and screen fades: the opening fade and which levels get an opening cut scene, the chain of
// shots with their fades and loading panel, level 1's meeting cut scene and level 6's closing one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/ProgressKeys.h"
#include "cut_scene_rig.h"
#include "level_scene.h"
#include "platform/core/Trace.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/store/SettingsSystem.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The trace lines of a run, parsed.
class TraceRecorder {
  public:
    TraceRecorder() {
        Trace::startCallback([this](std::string_view line) { lines.push_back(nlohmann::json::parse(line)); });
    }
    ~TraceRecorder() { Trace::stop(); }
    std::vector<nlohmann::json> named(std::string_view event) const {
        std::vector<nlohmann::json> out;
        for (const auto& l : lines)
            if (l["event"] == event) out.push_back(l);
        return out;
    }
    std::vector<nlohmann::json> lines;
};

// Two one-second shots for each of levels 2, 3 and 7.
std::array<std::vector<ShotSpec>, 3> openingShots() {
    const std::vector<ShotSpec> two = {{{0, 10, -20}, {5, 10, -20}, {0, 0, 0}, 1},
                                       {{20, 5, 0}, {20, 5, 0}, {0, 0, 0}, 1}};
    return {two, two, two};
}

class OpeningTest : public EngineFixture {
  protected:
    // Loads a gameplay scene holding the opening pieces, as the game does, with "levelno" = level.
    void load(int level) {
        settings().setInt(kLevelNo, level);
        engine.setBuildList(
            {{"Gameplay", [this](Scene& s) { built = buildOpeningCutScenes(s, openingShots()); }}});
        engine.loadSceneNow(0);
    }
    bool shown(const Handle<Object>& o) const { return o && o->activeInHierarchy(); }
    OpeningCutScenes built;
};

TEST_F(OpeningTest, TheFadeCoversForTwoSecondsAndOnlyLevels2_3And7OpenWithACutScene) {
    for (int level = 0; level <= 11; ++level) {
        SCOPED_TRACE(level);
        load(level);
        stepSeconds(1);
        EXPECT_TRUE(built.openingFade->isEnabled());
        EXPECT_NEAR(built.openingFade->color().a, 0.5f, 0.03f);
        stepSeconds(1.4f);
        EXPECT_GE(built.openingFade->color().a, 1.0f);
        EXPECT_TRUE(built.fade->object().activeSelf());
        for (const auto& c : built.cutScenes)
            EXPECT_FALSE(shown(c));
        stepSeconds(0.2f);
        EXPECT_FALSE(built.fade->object().activeSelf());
        EXPECT_FALSE(built.openingFade->isEnabled());
        const int expected = level == 2 ? 0 : level == 3 ? 1 : level == 7 ? 2 : -1;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown(built.cutScenes[i]), i == expected) << "cut scene " << i;
    }
}

TEST_F(OpeningTest, TheFadeIsStartedTwiceAndTheCutSceneLoadedOnce) {
    TraceRecorder trace;
    load(3);
    stepSeconds(3);
    ASSERT_EQ(trace.named("fade started").size(), 2u);
    const auto ended = trace.named("fade ended");
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0]["fade"], "fadeStart");
    // The cut scene's first shot started once.
    const auto shots = trace.named("cut scene shot started");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0]["shot"], "Shot3.1");
}

TEST_F(OpeningTest, TheFadeStandsStillAtTimeScaleZero) {
    load(2);
    stepSeconds(1);
    engine.setTimeScale(0);
    const float alpha = built.openingFade->color().a;
    stepSeconds(5);
    EXPECT_EQ(built.openingFade->color().a, alpha);
    EXPECT_TRUE(built.fade->object().activeSelf());
    EXPECT_FALSE(shown(built.cutScenes[0]));
    engine.setTimeScale(1);
    stepSeconds(1.6f);
    EXPECT_TRUE(shown(built.cutScenes[0]));
}

// The opening of level 7, shot by shot: the first shot's end fades slowly (speed 0.5: covered in 2 s,
// switched 0.5 s later) to the second; the last shot's end fades fast (speed 2: 0.5 s, then 0.5 s) to
// the loading panel, which closes the cut scene.
TEST_F(OpeningTest, ShotsChangeBehindSlowFadesAndTheLastEndsFastOnTheLoadingPanel) {
    TraceRecorder trace;
    load(7);
    stepSeconds(11);
    Object& cutScene = *built.cutScenes[2];
    EXPECT_FALSE(cutScene.activeSelf());
    EXPECT_TRUE(log.contains("fadingg"));

    const auto time = [](const nlohmann::json& l) { return l["time"].get<double>(); };
    const auto fades = trace.named("fade started");
    const auto fadeEnds = trace.named("fade ended");
    const auto shotStarts = trace.named("cut scene shot started");
    const auto shotEnds = trace.named("cut scene shot ended");
    ASSERT_EQ(fades.size(), 4u); // two opening copies, then one per shot
    ASSERT_EQ(fadeEnds.size(), 3u);
    ASSERT_EQ(shotStarts.size(), 3u);
    ASSERT_EQ(shotEnds.size(), 3u);
    EXPECT_EQ(shotStarts[0]["shot"], "Shot7.1");
    EXPECT_EQ(shotStarts[1]["shot"], "Shot7.2");
    EXPECT_EQ(shotStarts[2]["shot"], "loadingPanel");

    const struct {
        const char* shot;
        double speed, fadeSeconds;
    } fadesByShot[] = {{"Shot7.1", 0.5, 2.5}, {"Shot7.2", 2, 1.0}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(fadesByShot[i].shot);
        const auto& fade = fades[2 + i];
        EXPECT_EQ(fade["fade"], "CameraFadeBoss");
        EXPECT_DOUBLE_EQ(fade["speed"].get<double>(), fadesByShot[i].speed);
        EXPECT_EQ(shotEnds[i]["shot"], fadesByShot[i].shot);
        EXPECT_NEAR(time(fade), time(shotEnds[i]), 1e-9); // the shot's end starts its fade
        EXPECT_NEAR(time(shotEnds[i]) - time(shotStarts[i]), 1.0, 2.5 * kFrame);
        EXPECT_NEAR(time(fadeEnds[1 + i]) - time(fade), fadesByShot[i].fadeSeconds, 2.5 * kFrame);
        EXPECT_NEAR(time(shotStarts[1 + i]), time(fadeEnds[1 + i]), 1e-9); // then the next shot
    }
    EXPECT_NEAR(time(shotEnds[2]) - time(shotStarts[2]), 1.5, 2.5 * kFrame);
}

TEST_F(OpeningTest, TheLastShotStaysUnderTheLoadingPanel) {
    load(2);
    // Opening 2.5 s, shot 1 s, slow fade 2.5 s, shot 1 s, fast fade 1 s: the loading panel is up.
    stepSeconds(8.3f);
    Object& cutScene = *built.cutScenes[0];
    ASSERT_TRUE(cutScene.activeSelf());
    EXPECT_FALSE(cutScene.transform().find("Shot2.1")->object().activeSelf());
    EXPECT_TRUE(cutScene.transform().find("Shot2.2")->object().activeSelf());
    EXPECT_TRUE(cutScene.transform().find("loadingPanel")->object().activeSelf());
    EXPECT_FALSE(built.shotFade->isEnabled());
}

// Level 1's meeting place and level 6's closing cut scene, in the level-flow scene.
class LevelCutSceneTest : public LevelSceneTest {
  protected:
    Vec3 characterAt() { return manager().character->transform().position(); }
    void expectAt(Vec3 expected) {
        const Vec3 at = characterAt();
        EXPECT_NEAR(at.x, expected.x, 0.05f);
        EXPECT_NEAR(at.z, expected.z, 0.05f);
    }
};

TEST_F(LevelCutSceneTest, Level1MeetingCutSceneStopsThePlayerAndEndsInTheTutorial) {
    startLevel(1);
    press("skipObjective");
    Scene& scene = engine.activeScene();
    Object& companion = scene.createObject("Companion");
    auto& marker = companion.addComponent<MinimapItem>(MinimapItemKind::Companion);
    Object& witness = scene.createObject("jasoos");
    witness.setActive(false);

    const Vec3 meeting = spawnPosition(0) + Vec3{0, 0, 15};
    MeetingCutSceneSetUp setUp;
    setUp.parent = loader().levels[0].get();
    setUp.zone = {meeting - Vec3{2, 1, 2}, meeting + Vec3{2, 2, 2}};
    setUp.playerPosition = meeting + Vec3{0, 0, 8};
    setUp.shot = {meeting + Vec3{4, 3, 4}, meeting + Vec3{4, 3, 4}, meeting, 1};
    setUp.companion = companion;
    setUp.witness = witness;
    setUp.playerStop = {meeting - Vec3{6, 0, 6}, meeting + Vec3{-5, 3, 6}};
    const MeetingCutScene built = buildMeetingCutScene(scene, setUp);
    run(0.2f);
    EXPECT_FALSE(shown(built.cutScene));

    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        manager().character->transform().setPosition(meeting);
        run(0.1f);
        EXPECT_TRUE(shown(built.cutScene));
        expectAt(setUp.playerPosition);
        EXPECT_FALSE(companion.activeSelf());
        EXPECT_TRUE(marker.isHidden());
        for (const Handle<Object>& control : loader().playerControls)
            EXPECT_FALSE(shown(control));
        if (entry == 2) break; // the zone stays armed: a second entry starts it again

        EXPECT_FALSE(shown(loader().limitShow));
        run(1.0f);
        EXPECT_FALSE(shown(built.cutScene));
        EXPECT_TRUE(witness.activeSelf());
        EXPECT_TRUE(shown(loader().limitShow));
        EXPECT_FALSE(shown(built.playerStop));
        EXPECT_TRUE(shown(hud().tutorialPanal));
        EXPECT_EQ(hud().tutorial->text(),
                  "OH, Someone saw your activity. You have to kill him to save your secret.");
        EXPECT_EQ(engine.time().timeScale, 0.0f);
        run(1); // frozen until the player dismisses it
        EXPECT_TRUE(shown(hud().tutorialPanal));

        press("tutorialEnd");
        run(0.1f);
        EXPECT_EQ(engine.time().timeScale, 1.0f);
        expectAt(spawnPosition(10));
        for (const Handle<Object>& control : loader().playerControls)
            EXPECT_TRUE(shown(control));
    }
}

TEST_F(LevelCutSceneTest, Level6ClosesWithItsCutSceneAndCompletesWhenTheLastShotEnds) {
    startLevel(6);
    press("skipObjective");
    const std::vector<ShotSpec> shots = {{{0, 8, -10}, {0, 8, -5}, {0, 0, 0}, 1},
                                         {{10, 4, 10}, {10, 4, 10}, {0, 0, 0}, 1}};
    Handle<Object> cutScene = buildClosingCutScene(engine.activeScene(), shots, manager());
    manager().lvl6CutScene = cutScene;
    Object& first = cutScene->transform().find("Shot6.1")->object();
    Object& last = cutScene->transform().find("Shot6.2")->object();

    for (int kill = 0; kill < 4; ++kill)
        manager().checkEnemyTotalDeath();
    run(2.9f);
    EXPECT_FALSE(cutScene->activeSelf());
    run(0.2f);
    ASSERT_TRUE(cutScene->activeSelf());
    EXPECT_TRUE(first.activeInHierarchy());
    EXPECT_FALSE(last.activeInHierarchy());
    expectAt(spawnPosition(0));
    EXPECT_FALSE(log.contains("Coins Value")); // no completion on the kill itself

    run(1.0f);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(last.activeInHierarchy());
    EXPECT_TRUE(manager().isStopTime);

    run(1.0f); // the last shot's end completes the level and hides the shot, showing nothing after it
    EXPECT_TRUE(log.contains("Coins Value"));
    EXPECT_FALSE(manager().isStopTime);
    EXPECT_FALSE(shown(hud().pauseBtn));
    EXPECT_FALSE(shown(hud().timerPanal));
    EXPECT_FALSE(last.activeSelf());
    EXPECT_FALSE(first.activeSelf());

    run(10); // game time comes back through the kit's easing
    EXPECT_TRUE(shown(hud().successPanel));
    EXPECT_EQ(settings().getInt(kLevelNo, 0), 7);
}

} // namespace
} // namespace gw::test
