/*
 * Runs the ads SDK inside the engine, where the ads system pumps it as frames step and the UI
 * system draws the shown ad as widgets. Time comes from the engine's stepped frames, at 60 to the
 * second, so a test sets the delays, loads, and steps far enough for the answer to fall due.
 * Handlers, SDK queries and the UI description are then checked against each other.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/kits/ads/AdsSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

namespace gw::ads {
namespace {

using AdsSystemTest = test::EngineFixture;

TEST_F(AdsSystemTest, EventsArriveAtTheStartOfTheFrameWhoseRealTimeReachesTheirDueTime) {
    AdsSdk& sdk = engine.system<AdsSystem>().sdk();
    // The system returns the same SDK each time, so the reference can be held across frames.
    EXPECT_EQ(&sdk, &engine.system<AdsSystem>().sdk());
    AdsSettings settings = sdk.settings();
    settings.networkDelaySeconds = 1;
    settings.showDurationSeconds = 5;
    sdk.setSettings(settings);

    int loaded = 0, rewarded = 0, closed = 0;
    bool initialised = false;
    std::thread::id rewardedOn;
    sdk.initialize([&] { initialised = true; });
    RewardedVideo video = sdk.rewardedVideo();
    video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { ++loaded; });
    video.subscribe(AdEventType::Rewarded, [&](const AdEvent&) {
        ++rewarded;
        rewardedOn = std::this_thread::get_id();
    });
    video.subscribe(AdEventType::Closed, [&](const AdEvent&) { ++closed; });
    video.load(AdRequestBuilder().build(), settings.rewardedVideoUnitId);

    // Headless frames run far faster than the wall clock; only the engine's real time counts.
    stepFrames(1);
    // One frame is enough, as start-up does not wait for the 1 s network delay.
    EXPECT_TRUE(initialised);
    stepFrames(58); // 59/60 s
    EXPECT_EQ(loaded, 0);
    // The 60th frame brings real time to 1 s, when the load is due.
    stepFrames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(video.isLoaded());

    video.show();
    // 4.9 s is 294 frames of a show that ends at 300. The next 0.2 s passes that end with a few
    // frames to spare, so rounding cannot decide the result.
    stepSeconds(4.9f);
    EXPECT_TRUE(sdk.shownAd());
    EXPECT_EQ(rewarded, 0);
    stepSeconds(0.2f);
    EXPECT_FALSE(sdk.shownAd());
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewardedOn, std::this_thread::get_id());
}

TEST_F(AdsSystemTest, AShownAdIsOnScreenAsWidgetsWhoseCloseButtonClosesIt) {
    AdsSdk& sdk = engine.system<AdsSystem>().sdk();
    AdsSettings settings = sdk.settings();
    settings.networkDelaySeconds = 0.1;
    settings.showDurationSeconds = 30;
    sdk.setSettings(settings);
    sdk.initialize([] {});
    RewardedVideo video = sdk.rewardedVideo();
    int closed = 0;
    video.subscribe(AdEventType::Closed, [&](const AdEvent&) { ++closed; });
    video.load(AdRequestBuilder().build(), settings.rewardedVideoUnitId);
    stepSeconds(0.5f);
    UiSystem& ui = engine.system<UiSystem>();
    EXPECT_EQ(ui.describe().find("adClose"), std::string::npos) << "nothing shown yet";
    EXPECT_FALSE(ui.pointerWanted());

    video.show();
    // The widgets follow at the next frame. At most 1/60 s has been used by then, so the label
    // still reads 30 whole seconds.
    stepFrames(1);
    const std::string shown = ui.describe();
    EXPECT_NE(shown.find(R"("text":"Rewarded video")"), std::string::npos) << shown;
    EXPECT_NE(shown.find(R"("text":"closes in 30 s")"), std::string::npos) << shown;
    EXPECT_TRUE(ui.pointerWanted()) << "its buttons free the cursor";
    // The full-screen backing takes the pointer everywhere but on its buttons.
    EXPECT_EQ(ui.buttonAt(200, 600), nullptr);
    Button* close = ui.buttonAt(1280 - 45, 45);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->name(), "adClose");
    EXPECT_TRUE(close->press());
    // The Closed event needs a frame's pump to reach its handler, and the widgets go with the ad.
    stepFrames(2);
    EXPECT_FALSE(sdk.shownAd());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui.describe().find("adClose"), std::string::npos);
}

} // namespace
} // namespace gw::ads
