// The settings and information panels' chained tweens, on real time whatever the time scale.
#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace gw::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
const char* const kSettingButtons[] = {"SoundButton", "InfoButton", "RateUsButton", "PrivacyButton",
                                       "ShareButton"};

class PanelsTest : public FrontendFixture {
  protected:
    void SetUp() override {
        open(1);
        engine.setTimeScale(0);
    }
    Button& panelButton() { return component<Button>("SettingPanel"); }
    float fill() { return component<Image>("SettingBackground").fillAmount(); }
    // Frames of real time, from the press.
    void frames(int n) { stepFrames(n, kFrame); }
};

TEST_F(PanelsTest, SettingsOpenInOneAndAQuarterSecondsAtTimeScaleZero) {
    ASSERT_TRUE(press("OnSettingButtonClick"));
    EXPECT_TRUE(object("SettingPanel").activeSelf());
    frames(16); // 0.267 s: the fill is done, the first button is on its way
    EXPECT_FLOAT_EQ(fill(), 1);
    EXPECT_TRUE(log.contains("Should be Open"));
    EXPECT_GT(scaleOf("SoundButton"), 0);
    frames(44); // 1.0 s: the share button has not started yet
    EXPECT_EQ(scaleOf("ShareButton"), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(scaleOf(kSettingButtons[i]), 1) << kSettingButtons[i];
    frames(16); // 1.267 s
    for (const char* name : kSettingButtons)
        EXPECT_FLOAT_EQ(scaleOf(name), 1) << name;
    EXPECT_TRUE(panelButton().isEnabled());
}

TEST_F(PanelsTest, SettingsCloseInReverseWithThePanelButtonOffAndLeaveEverythingAtZero) {
    ASSERT_TRUE(press("OnSettingButtonClick"));
    frames(80);
    ASSERT_TRUE(press("SettingPanelClose"));
    EXPECT_FALSE(panelButton().isEnabled());
    EXPECT_FALSE(press("SettingPanelClose")); // a second press during the chain does nothing
    frames(13);                               // 0.217 s: the share button has left, the others not
    EXPECT_EQ(scaleOf("ShareButton"), 0);
    EXPECT_FLOAT_EQ(scaleOf("SoundButton"), 1);
    frames(64); // 1.283 s
    EXPECT_FALSE(object("SettingPanel").activeSelf());
    for (const char* name : kSettingButtons)
        EXPECT_EQ(scaleOf(name), 0) << name;
    EXPECT_EQ(fill(), 0);

    // The next open keeps the panel button off until the share button starts to grow.
    ASSERT_TRUE(press("OnSettingButtonClick"));
    frames(62); // 1.033 s
    EXPECT_FALSE(panelButton().isEnabled());
    EXPECT_FALSE(press("SettingPanelClose"));
    frames(2); // 1.067 s
    EXPECT_TRUE(panelButton().isEnabled());
    EXPECT_TRUE(press("SettingPanelClose"));
}

TEST_F(PanelsTest, InformationOpensAndClosesInChains) {
    ASSERT_TRUE(press("OnSettingButtonClick"));
    frames(80);
    ASSERT_TRUE(press("OnInfoPanelClick"));
    frames(16); // the card is in, the logo grows
    EXPECT_FLOAT_EQ(scaleOf("InfoCard"), 1);
    EXPECT_EQ(scaleOf("InfoBackButton"), 0);
    frames(16); // 0.533 s: the back button grows
    frames(16); // 0.8 s
    EXPECT_FLOAT_EQ(scaleOf("LOGO"), 1);
    EXPECT_FLOAT_EQ(scaleOf("InfoBackButton"), 1);
    ASSERT_TRUE(click("InfoBackButton"));
    frames(16); // the back button has gone, the logo is leaving, the card waits
    EXPECT_EQ(scaleOf("InfoBackButton"), 0);
    EXPECT_LT(scaleOf("LOGO"), 1);
    EXPECT_FLOAT_EQ(scaleOf("InfoCard"), 1);
    frames(32); // 0.8 s after Back
    EXPECT_FALSE(object("InfoPanel").activeSelf());
    for (const char* name : {"InfoCard", "LOGO", "InfoBackButton"})
        EXPECT_EQ(scaleOf(name), 0) << name;
}

TEST_F(PanelsTest, ShareDoesNothing) {
    ASSERT_TRUE(press("OnSettingButtonClick"));
    frames(80);
    const std::size_t links = engine.app().openedLinks().size();
    ASSERT_TRUE(press("ShareSimpleText"));
    EXPECT_EQ(engine.app().openedLinks().size(), links);
    EXPECT_TRUE(object("SettingPanel").activeSelf());
}

} // namespace
} // namespace gw::test
