#pragma once
// Vocabulary shared by the ads SDK and its callers: ad formats, events, sizes, rewards.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gw::ads {

enum class AdFormat { Banner, Interstitial, RewardedVideo };
inline constexpr int kAdFormatCount = 3;

// "banner", "interstitial", "rewardedVideo": the names the ads state uses.
std::string_view formatName(AdFormat format);

enum class AdEventType {
    Loaded,          // a load answered with an ad
    FailedToLoad,    // a load answered without one; AdEvent::error says why
    Opened,          // a full-screen ad is on screen
    Rewarded,        // a video was watched to the end; AdEvent::reward holds the grant
    Closed,          // a full-screen ad left the screen
    LeftApplication, // the player tapped the ad and the advertiser's page opened
};

std::string_view eventName(AdEventType type);

struct Reward {
    std::string type;
    int amount = 0;
};

struct AdEvent {
    AdEventType type = AdEventType::Loaded;
    AdFormat format = AdFormat::Banner;
    std::string error; // FailedToLoad only
    Reward reward;     // Rewarded only
};

// Handlers run on the main thread, inside AdsSdk::pump(), never on the network thread.
using AdEventHandler = std::function<void(const AdEvent&)>;
using SubscriptionId = std::uint32_t; // 0 is never handed out

enum class AdPosition { Top, Bottom };

struct AdSize {
    int width = 0; // density-independent pixels
    int height = 0;
    static constexpr AdSize standardBanner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

// An ad-unit identifier has the network's form: "ca-app-pub-", 16 digits, "/", 10 digits (38 characters).
bool isWellFormedUnitId(std::string_view unitId);

} // namespace gw::ads
