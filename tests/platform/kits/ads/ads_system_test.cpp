#include <gtest/gtest.h>

#include <thread>

#include "platform/kits/ads/AdsSystem.h"
#include "support/EngineFixture.h"

namespace gw::ads {
namespace {

using AdsSystemTest = test::EngineFixture;

TEST_F(AdsSystemTest, EventsArriveAtTheStartOfTheFrameWhoseRealTimeReachesTheirDueTime) {
    AdsSdk& sdk = engine.system<AdsSystem>().sdk();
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
    EXPECT_TRUE(initialised);
    stepFrames(58); // 59/60 s
    EXPECT_EQ(loaded, 0);
    stepFrames(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(video.isLoaded());

    video.show();
    stepSeconds(4.9f);
    EXPECT_TRUE(sdk.shownAd());
    EXPECT_EQ(rewarded, 0);
    stepSeconds(0.2f);
    EXPECT_FALSE(sdk.shownAd());
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewardedOn, std::this_thread::get_id());
}

} // namespace
} // namespace gw::ads
