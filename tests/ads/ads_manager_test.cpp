#include <gtest/gtest.h>

#include <thread>

#include "ads/AdsManager.h"
#include "platform/kits/ads/AdsSystem.h"
#include "support/EngineFixture.h"

namespace {

using gw::ads::AdFormat;

// The scene object a reward reaches, as a named message.
class RewardReceiver : public gw::Behaviour {
  public:
    RewardReceiver() { exposeCall("GiveCoins", &RewardReceiver::GiveCoins); }
    void GiveCoins() {
        ++rewards;
        calledOn = std::this_thread::get_id();
    }
    int rewards = 0;
    std::thread::id calledOn;
};

// The SDK's defaults: a load answers 1 s and a shown ad closes itself 5 s (engine real time) later.
class AdsManagerTest : public gw::test::EngineFixture {
  protected:
    AdsManagerTest() {
        engine.setBuildList({{"Start", nullptr}, {"Menu", nullptr}});
        engine.loadSceneNow(0);
        manager = &engine.activeScene().createObject("Ads").addComponent<AdsManager>();
        stepFrames(1); // first run
    }
    gw::ads::AdsSdk& sdk() { return engine.system<gw::ads::AdsSystem>().sdk(); }
    gw::ads::AdFormatCounts counts(AdFormat f) { return sdk().state().counts[static_cast<int>(f)]; }
    void settle() { stepSeconds(1.1f); } // past the network delay

    AdsManager* manager = nullptr;
};

TEST_F(AdsManagerTest, TheFirstRunStartsTheSdkAndLoadsEveryFormatWithTheBannerShown) {
    EXPECT_TRUE(AdsManager::Instance == manager);
    EXPECT_EQ(&manager->object().scene(), &engine.persistentScene());
    stepFrames(1);
    const gw::ads::AdsState state = sdk().state();
    EXPECT_TRUE(state.initialized);
    EXPECT_TRUE(state.bannerShown);
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        EXPECT_EQ(counts(f).requests, 1) << gw::ads::formatName(f);
    EXPECT_FALSE(manager->isRewardReady());

    settle();
    EXPECT_TRUE(sdk().bannerOnScreen());
    EXPECT_TRUE(manager->admob_interstitial.isLoaded());
    EXPECT_TRUE(manager->isRewardReady());

    // Entering a level hides the banner; the menu shows it again. The view is never replaced.
    manager->HideBanner();
    EXPECT_FALSE(sdk().bannerOnScreen());
    manager->ShowBanner();
    EXPECT_TRUE(sdk().bannerOnScreen());
    EXPECT_EQ(counts(AdFormat::Banner).requests, 1);
}

TEST_F(AdsManagerTest, ALaterManagerRemovesItselfAndChangesNothing) {
    engine.loadSceneNow(1);
    engine.activeScene().createObject("Ads copy").addComponent<AdsManager>();
    stepFrames(2);
    EXPECT_FALSE(engine.activeScene().find("Ads copy"));
    EXPECT_TRUE(AdsManager::Instance == manager);
    for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::RewardedVideo})
        EXPECT_EQ(counts(f).requests, 1) << gw::ads::formatName(f);
}

TEST_F(AdsManagerTest, AnInterstitialShowsOnlyOnceLoadedAndEveryRequestStartsANewLoad) {
    // A level ends before the first interstitial has loaded: nothing shows, a new load starts.
    manager->showAdmobInter();
    EXPECT_FALSE(sdk().shownAd());
    EXPECT_EQ(counts(AdFormat::Interstitial).requests, 2);
    settle();
    EXPECT_EQ(counts(AdFormat::Interstitial).loads, 1) << "the dropped first load never lands";

    // Two requests in a row: the first shows the loaded ad, the second finds the new one loading.
    manager->showAdmobInter();
    manager->showAdmobInter();
    ASSERT_TRUE(sdk().shownAd());
    EXPECT_EQ(sdk().shownAd()->format, AdFormat::Interstitial);
    EXPECT_EQ(counts(AdFormat::Interstitial).shows, 1);
    EXPECT_EQ(counts(AdFormat::Interstitial).requests, 4);
    settle();
    EXPECT_EQ(counts(AdFormat::Interstitial).loads, 2);
    EXPECT_TRUE(manager->admob_interstitial.isLoaded());

    // By name, as the level flow's buttons and delayed calls reach it.
    stepSeconds(5);
    ASSERT_FALSE(sdk().shownAd());
    EXPECT_TRUE(manager->callByName("showAdmobInter"));
    EXPECT_EQ(counts(AdFormat::Interstitial).shows, 2);
}

TEST_F(AdsManagerTest, AWatchedVideoRewardsTheReceiverOnTheMainThreadAndLoadsTheNext) {
    struct Case {
        const char* name;
        bool receiverSet;
        int rewards;
        int videoRequests; // the first run's, the show's, the reward's and the close's
    };
    const Case cases[] = {
        {"receiver set", true, 1, 4},
        {"no receiver", false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        ASSERT_TRUE(manager->isRewardReady());
        RewardReceiver& receiver = engine.activeScene().createObject("Shop").addComponent<RewardReceiver>();
        manager->callBackObj =
            c.receiverSet ? gw::Handle<gw::Object>(receiver.object()) : gw::Handle<gw::Object>();
        manager->callBackFunction = "GiveCoins";
        const int before = counts(AdFormat::RewardedVideo).requests;
        log.clear();

        manager->showAdmobVideo();
        ASSERT_TRUE(sdk().shownAd());
        EXPECT_EQ(counts(AdFormat::RewardedVideo).requests, before + 1);
        // The worker ends the show; the reward reaches the game at the frame 5 s later.
        stepSeconds(5.1f);
        EXPECT_FALSE(sdk().shownAd());
        EXPECT_EQ(receiver.rewards, c.rewards);
        if (c.rewards) {
            EXPECT_EQ(receiver.calledOn, std::this_thread::get_id());
        }
        EXPECT_EQ(counts(AdFormat::RewardedVideo).requests, before + c.videoRequests - 1);
        EXPECT_EQ(log.contains("(in ads rewarded handler)"), !c.receiverSet) << log.dump();
        engine.destroy(receiver.object());
    }
}

TEST_F(AdsManagerTest, AVideoRequestedBeforeItLoadedShowsNothingAndLoadsAgain) {
    manager->showAdmobVideo();
    EXPECT_FALSE(sdk().shownAd());
    EXPECT_EQ(counts(AdFormat::RewardedVideo).requests, 2);
    settle();
    EXPECT_EQ(counts(AdFormat::RewardedVideo).loads, 1);
}

TEST_F(AdsManagerTest, TheHandlersGoWithTheManager) {
    settle();
    manager->destroy_rewardedEvent();
    manager->callBackObj = engine.activeScene().createObject("Shop").addComponent<RewardReceiver>().object();
    manager->callBackFunction = "GiveCoins";
    manager->showAdmobVideo();
    stepSeconds(5.1f);
    EXPECT_EQ(counts(AdFormat::RewardedVideo).requests, 2) << "no handler asked for another video";

    manager->load_rewardedEvent();
    settle();
    engine.destroy(manager->object());
    stepFrames(1);
    EXPECT_FALSE(AdsManager::Instance);
    sdk().rewardedVideo().show();
    log.clear();
    stepSeconds(5.1f);
    EXPECT_EQ(log.count(gw::LogLevel::Error), 0) << log.dump();
}

} // namespace
