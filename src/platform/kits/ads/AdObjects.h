#pragma once
// The ad objects game code holds. Each refers to one ad of an SDK without keeping the SDK alive:
// once the SDK or the ad is gone, calls log an error and do nothing, queries read false.
// Main thread only, like the SDK itself.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/kits/ads/AdRequest.h"
#include "platform/kits/ads/AdTypes.h"

namespace gw::ads {

class AdsSdk;

class AdObject {
  public:
    // True when the last load answered with an ad that has not been shown yet.
    bool isLoaded() const;
    // The handler runs for every event of `type` this ad raises until it is unsubscribed.
    SubscriptionId subscribe(AdEventType type, AdEventHandler handler);
    // False when `id` is not a live subscription of this ad.
    bool unsubscribe(SubscriptionId id);
    // True while this refers to a live ad of a live SDK.
    explicit operator bool() const;

  protected:
    AdObject() = default;
    AdObject(std::weak_ptr<AdsSdk> sdk, std::uint32_t slot) : sdk_(std::move(sdk)), slot_(slot) {}
    // The SDK while this ad is live; otherwise logs "<what>: ..." and returns null.
    std::shared_ptr<AdsSdk> liveSdk(std::string_view what) const;
    void release(); // ends the ad in the SDK and empties this object
    void takeFrom(AdObject& other);

    std::weak_ptr<AdsSdk> sdk_;
    std::uint32_t slot_ = 0;
};

// A banner: a strip at a fixed place on screen, visible from creation until hidden; it appears
// once loaded. Owns its ad: destroying (or dropping) the object removes the banner.
class BannerView : public AdObject {
  public:
    BannerView() = default;
    BannerView(BannerView&& other) noexcept { takeFrom(other); }
    BannerView& operator=(BannerView&& other) noexcept;
    ~BannerView() { release(); }

    void load(const AdRequest& request);
    void show();
    void hide();
    bool isShown() const; // visible (whether loaded or not)
    void destroy() { release(); }

  private:
    friend class AdsSdk;
    BannerView(std::weak_ptr<AdsSdk> sdk, std::uint32_t slot) : AdObject(std::move(sdk), slot) {}
};

// A full-screen ad shown once per load. Owns its ad: destroying the object drops a load in
// flight; an ad already on screen stays until it closes, but its events then reach no one.
class Interstitial : public AdObject {
  public:
    Interstitial() = default;
    Interstitial(Interstitial&& other) noexcept { takeFrom(other); }
    Interstitial& operator=(Interstitial&& other) noexcept;
    ~Interstitial() { release(); }

    void load(const AdRequest& request);
    void show(); // only when loaded and no other full-screen ad is showing; otherwise a warning line
    void destroy() { release(); }

  private:
    friend class AdsSdk;
    Interstitial(std::weak_ptr<AdsSdk> sdk, std::uint32_t slot) : AdObject(std::move(sdk), slot) {}
};

// The SDK's one rewarded video; every copy refers to the same video. It may load the next ad
// while the current one is still on screen.
class RewardedVideo : public AdObject {
  public:
    RewardedVideo() = default;

    void load(const AdRequest& request, std::string_view unitId);
    void show(); // as Interstitial::show

  private:
    friend class AdsSdk;
    RewardedVideo(std::weak_ptr<AdsSdk> sdk, std::uint32_t slot) : AdObject(std::move(sdk), slot) {}
};

} // namespace gw::ads
