// The menu's video panel: its rows write the video settings to the store and follow writes made
// elsewhere (the window's F11, the console's `set`).
#include <gtest/gtest.h>

#include <string>

#include "frontend_fixture.h"
#include "platform/render/VideoSettings.h"

namespace gw::test {
namespace {

class VideoPanelTest : public FrontendFixture {
  protected:
    // A row's shown value lives in an object named after the row, so "Quality" is read from
    // "QualityValue".
    std::string value(std::string_view row) { return component<Text>(std::string(row) + "Value").text(); }
};

TEST_F(VideoPanelTest, RowsFlipTheStoredSettingsAndFollowOtherWriters) {
    open(1);
    EXPECT_FALSE(object("VideoPanel").activeSelf());
    ASSERT_TRUE(click("VideoButton"));
    EXPECT_TRUE(object("VideoPanel").activeInHierarchy());
    EXPECT_EQ(value("FullScreen"), "Off");
    EXPECT_EQ(value("VerticalSync"), "On");
    EXPECT_EQ(value("Quality"), "Auto");
    EXPECT_EQ(value("RenderScale"), "Preset");

    struct Case {
        const char* button;
        VideoSetting setting;
        int stored;
        const char* row;
        const char* shown;
    };
    // The cases run in order on one store and build on each other: Quality goes from Auto to Low
    // to Medium, and render scale goes up to 50 and back to 0. Moving or dropping a row changes
    // what the later ones should expect.
    const Case cases[] = {
        {"FullScreenUp", VideoSetting::FullScreen, 1, "FullScreen", "On"},
        {"FullScreenUp", VideoSetting::FullScreen, 0, "FullScreen", "Off"}, // on/off rows flip either way
        {"VerticalSyncDown", VideoSetting::VerticalSync, 0, "VerticalSync", "Off"},
        {"QualityUp", VideoSetting::Quality, 1, "Quality", "Low"},
        {"QualityUp", VideoSetting::Quality, 2, "Quality", "Medium"},
        {"RenderScaleUp", VideoSetting::RenderScale, 50, "RenderScale", "50%"},
        {"RenderScaleDown", VideoSetting::RenderScale, 0, "RenderScale", "Preset"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(click(c.button));
        // The fallback of -1 tells a missing key from a stored 0, so the cases that expect 0 pass
        // only if the click really wrote it.
        EXPECT_EQ(store().getInt(videoKey(c.setting).key, -1), c.stored);
        EXPECT_EQ(value(c.row), c.shown);
    }

    // This write goes straight to the store and no row is clicked, so the panel needs the next
    // frame to pick it up.
    writeVideo(store(), VideoSetting::FullScreen, 1); // as F11 does
    stepFrames(1);
    EXPECT_EQ(value("FullScreen"), "On");

    // A new capture hides the fixture's own log from here on, so the line looked for below must
    // come from the bad value.
    LogCapture log;
    store().setInt(videoKey(VideoSetting::VerticalSync).key, 5); // a value put in by hand
    // The cases left vertical sync at 0, so reading it as on is the effect of the 5: the value is
    // reported as out of range and still counts as on.
    EXPECT_TRUE(readVideo(store()).on(VideoSetting::VerticalSync));
    EXPECT_TRUE(log.contains("video_vsync = 5 is outside 0..1")) << log.dump();

    ASSERT_TRUE(press("VideoClose"));
    EXPECT_FALSE(object("VideoPanel").activeSelf());
}

} // namespace
} // namespace gw::test
