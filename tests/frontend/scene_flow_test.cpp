// The start scene's consent and splash, and the two background loaders.
#include <gtest/gtest.h>

#include "common/ProgressKeys.h"
#include "frontend/AsynchLoading.h"
#include "frontend/FrontendLinks.h"
#include "frontend/SplashScreen.h"
#include "frontend/loadingGameplay.h"
#include "frontend_fixture.h"

namespace gw::test {
namespace {

using SceneFlowTest = FrontendFixture;

TEST_F(SceneFlowTest, FirstLaunchWaitsForContinueThenStoresConsentAndLoadsTheMenu) {
    open(0);
    // Five seconds is about twice the splash's own wait, which ends between 2.4 and 2.6 s, so a
    // splash running behind the consent screen would have changed the scene by now.
    stepSeconds(5);
    EXPECT_EQ(engine.activeScene().name(), "Start");
    EXPECT_TRUE(object("PrivacyPolicy").activeSelf());
    EXPECT_FALSE(object("Splash").activeSelf());

    ASSERT_TRUE(press("OnClickContinueButton"));
    // The stored key and the hidden panel are checked before another frame runs, so the press
    // itself must do both. The scene change shows one frame later.
    EXPECT_EQ(store().getInt(kPolicyAgreed), 1);
    EXPECT_FALSE(object("PrivacyPolicy").activeSelf());
    stepFrames(1);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
}

TEST_F(SceneFlowTest, OnlyAStoredOneCountsAsConsent) {
    struct Case {
        const char* what;
        void (*setUp)(SettingsStore&);
        bool passes;
    };
    // Consent has to be the integer 1 exactly: 2 fails although it is not zero, and the text "1"
    // fails because its stored type is wrong.
    const Case cases[] = {
        {"absent", [](SettingsStore&) {}, false},
        {"0", [](SettingsStore& s) { s.setInt(kPolicyAgreed, 0); }, false},
        {"2", [](SettingsStore& s) { s.setInt(kPolicyAgreed, 2); }, false},
        {"text 1", [](SettingsStore& s) { s.setText(kPolicyAgreed, "1"); }, false},
        {"1", [](SettingsStore& s) { s.setInt(kPolicyAgreed, 1); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The store outlives a case, so the key is removed first. Otherwise a value from the case
        // before could decide this one.
        store().remove(kPolicyAgreed);
        c.setUp(store());
        // The scene is opened after the case has written its value, because the screen reads the
        // store as it opens and a later write would miss that decision.
        open(0);
        // The screen decides in its first run: passed means already hidden, with the menu next frame.
        EXPECT_EQ(object("PrivacyPolicy").activeSelf(), !c.passes);
        stepFrames(1);
        EXPECT_EQ(engine.activeScene().name(), c.passes ? "MainMenu" : "Start");
    }
}

TEST_F(SceneFlowTest, QuitAndPolicyButtons) {
    open(0);
    ASSERT_TRUE(press("OnClickPrivayButton"));
    store().setText(kConsentPolicyLinkKey, "https://example.org/other-policy");
    ASSERT_TRUE(press("OnClickPrivayButton"));
    store().setText(kConsentPolicyLinkKey, "file:///etc/passwd");
    ASSERT_TRUE(press("OnClickPrivayButton"));
    // Three presses leave two links: the default while no link is stored, then the stored https
    // one. The file: link is refused and appears in the log instead.
    EXPECT_EQ(engine.app().openedLinks(), (std::vector<std::string>{std::string(kConsentPolicyLinkDefault),
                                                                    "https://example.org/other-policy"}));
    EXPECT_TRUE(log.contains("file:///etc/passwd")) << log.dump();

    EXPECT_FALSE(engine.app().quitRequested());
    ASSERT_TRUE(press("OnClickQuitButton"));
    EXPECT_TRUE(engine.app().quitRequested());
    EXPECT_NE(store().getInt(kPolicyAgreed), 1);
}

TEST_F(SceneFlowTest, SplashWaitsRealTimeEvenWhenTheGameIsFrozen) {
    create("Splash").addComponent<SplashScreen>();
    engine.setTimeScale(0);
    // The two steps bracket the wait: at 2.4 s the scene must still be the same, and at 2.6 s the
    // menu must be up. A wait counted in game time would never end at scale 0.
    stepSeconds(2.4f);
    EXPECT_EQ(engine.activeScene().name(), "Test");
    stepSeconds(0.2f);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
}

TEST_F(SceneFlowTest, LoadingOverlayLoadsTheGameplaySceneForTheStoredLevel) {
    store().setInt(kLevelNo, 7);
    Object& overlay = create("Loading");
    // Switched off before the loader is added, so that the loader's first run is held back until
    // the overlay is activated below.
    overlay.setActive(false);
    AsynchLoading& loader = overlay.addComponent<AsynchLoading>();
    stepFrames(1);
    EXPECT_EQ(gameplayBuilds, 0);

    overlay.setActive(true);
    // No frame runs between the activation and this check, so the level must be read from the
    // store during the activation itself.
    EXPECT_EQ(loader.SelectedLevel, 7);
    stepFrames(1);
    EXPECT_EQ(gameplayBuilds, 1);
    stepFrames(3);
    EXPECT_EQ(engine.activeScene().name(), "Gameplay");
    // Still 1 after three more frames: the overlay asks for the scene once, not again on later
    // frames while it loads.
    EXPECT_EQ(gameplayBuilds, 1);
}

TEST_F(SceneFlowTest, GameplayLoaderBringsBackTheMenu) {
    create("Loader").addComponent<loadingGameplay>();
    stepFrames(4);
    EXPECT_EQ(engine.activeScene().name(), "MainMenu");
}

} // namespace
} // namespace gw::test
