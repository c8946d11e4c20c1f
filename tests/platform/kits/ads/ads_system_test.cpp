#include <gtest/gtest.h>

#include <chrono>

#include "platform/kits/ads/AdsSystem.h"
#include "support/EngineFixture.h"

namespace gw::ads {
namespace {

using AdsSystemTest = test::EngineFixture;

TEST_F(AdsSystemTest, EventsArriveAtTheStartOfTheNextFrame) {
    AdsSdk& sdk = engine.system<AdsSystem>().sdk();
    EXPECT_EQ(&sdk, &engine.system<AdsSystem>().sdk());
    AdsSettings settings = sdk.settings();
    settings.networkDelaySeconds = 0;
    sdk.setSettings(settings);

    int loaded = 0;
    bool initialised = false;
    sdk.initialize([&] { initialised = true; });
    RewardedVideo video = sdk.rewardedVideo();
    video.subscribe(AdEventType::Loaded, [&](const AdEvent&) { ++loaded; });
    video.load(AdRequestBuilder().build(), settings.rewardedVideoUnitId);
    ASSERT_TRUE(sdk.waitForNetwork(std::chrono::seconds(10)));
    EXPECT_EQ(loaded, 0);

    stepFrames(1);
    EXPECT_TRUE(initialised);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(video.isLoaded());
}

} // namespace
} // namespace gw::ads
