#pragma once
// How the simulated ad network behaves. Every field may be changed at run time through
// AdsSdk::setSettings; a change applies to the loads and shows that follow it.
#include <string>

#include "platform/kits/ads/AdTypes.h"

namespace gw::ads {

struct AdsSettings {
    double networkDelaySeconds = 1.0; ///< [Limit: >= 0] seconds on the SDK's clock from a load to its answer
    bool loadsSucceed = true;         ///< false: every load answers "no fill"
    double showDurationSeconds =
        5.0; ///< [Limit: >= 0] seconds on the SDK's clock a shown ad stays before closing itself
    // The network's public test ad units: they always serve test ads and earn nothing.
    std::string bannerUnitId = "ca-app-pub-3940256099942544/6300978111";
    std::string interstitialUnitId = "ca-app-pub-3940256099942544/1033173712";
    std::string rewardedVideoUnitId = "ca-app-pub-3940256099942544/5224354917";
    Reward reward{"coins", 10}; ///< what a video watched to the end grants
};

} // namespace gw::ads
