#pragma once
// The one gateway to the ads SDK: the banner (shown in the menus, hidden in play), an interstitial
// at a level's end points and when a level starts, and a rewarded video whose reward reaches a scene
// object as a named message. The first ads manager to wake serves the whole run; later ones remove
// themselves. No counters and no frequency cap: every request shows an ad once one has loaded.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/ads/AdObjects.h"
#include "platform/kits/ads/AdTypes.h"
#include "platform/kits/ads/AdsSdk.h"

class AdsManager : public gw::Behaviour {
  public:
    // The network's public test units: they serve test ads and earn nothing.
    std::string admob_BannerId = "ca-app-pub-3940256099942544/6300978111";
    std::string admob_InterstitialId = "ca-app-pub-3940256099942544/1033173712";
    std::string admob_rewardedId = "ca-app-pub-3940256099942544/5224354917";
    gw::ads::Interstitial admob_interstitial; // replaced after every show request
    gw::ads::RewardedVideo rewardBasedVideo;  // the SDK's one shared video
    gw::Handle<gw::Object> callBackObj;       // receives the reward message
    std::string callBackFunction;             // the message's name

    static inline gw::Handle<AdsManager> Instance;
    // Created once per process (per SDK) and then only shown and hidden.
    static inline gw::ads::BannerView admob_bannerView;

    AdsManager();
    const char* typeName() const override { return "AdsManager"; }

    void ShowBanner();
    void HideBanner();
    // Shows the interstitial if it has loaded; in every case a new one starts loading.
    void showAdmobInter();
    bool isRewardReady() const;
    // Shows the video if it has loaded; in every case the next one starts loading.
    void showAdmobVideo();
    void load_rewardedEvent();
    void destroy_rewardedEvent();
    void HandleRewardBasedVideoRewarded(const gw::ads::AdEvent& args);
    void HandleRewardBasedVideoClosed(const gw::ads::AdEvent& args);
    void HandleRewardBasedVideoLeftApplication(const gw::ads::AdEvent& args);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    gw::ads::AdsSdk& sdk() const;
    void loadRewardedVideo();
    gw::ads::SubscriptionId rewardedSubscription_ = 0;
    gw::ads::SubscriptionId closedSubscription_ = 0;
    gw::ads::SubscriptionId leftSubscription_ = 0;
};
