#pragma once
// Our mobile-ads SDK over a simulated network. Loads are answered on a worker thread; every event
// and completion handler reaches game code on the main thread, inside pump(), which the engine calls
// at the start of each frame (AdsSystem).
//
// Time: the network delay and a shown ad's time count on the SDK's clock, which the engine sets to
// its real time (simulated in headless runs), so a run gives the same events on the same frames
// however fast it goes. Without an engine (the SDK's own tests, tools) the clock is the wall clock
// unless one is passed in.
//
// Everything here is main-thread only, except that the network works behind it.
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kits/ads/AdNetwork.h"
#include "platform/kits/ads/AdObjects.h"
#include "platform/kits/ads/AdsSettings.h"

namespace gw::ads {

// Read every frame by the window's overlay, so they hold no strings.
struct ShownAd {
    AdFormat format = AdFormat::Interstitial;
    double secondsLeft = 0; // real time until it closes itself
};

struct BannerOnScreen {
    AdSize size;
    AdPosition position = AdPosition::Top;
};

struct AdFormatCounts {
    int requests = 0; // load calls
    int loads = 0;    // answers with an ad that reached their object
    int failures = 0; // answers without one (including malformed ad-unit ids)
    int shows = 0;    // full-screen: ads put on screen; banner: show() calls that made it visible
};

struct AdsState {
    bool initialized = false;
    bool bannerLoaded = false; // some banner holds an ad
    bool bannerShown = false;  // some banner is set visible
    bool interstitialLoaded = false;
    bool videoLoaded = false;
    std::array<AdFormatCounts, kAdFormatCount> counts{}; // by AdFormat
    std::optional<ShownAd> showing;
};

// Seconds on some steady clock; it must never run backwards.
using AdsClock = std::function<double()>;

class AdsSdk : public std::enable_shared_from_this<AdsSdk> {
    struct PassKey {};

  public:
    // An empty clock is the wall clock.
    static std::shared_ptr<AdsSdk> create(AdsSettings settings = {}, AdsClock clock = {});
    AdsSdk(PassKey, AdsSettings settings, AdsClock clock);
    ~AdsSdk(); // stops the network; loads in flight and undelivered events are dropped
    AdsSdk(const AdsSdk&) = delete;
    AdsSdk& operator=(const AdsSdk&) = delete;

    const AdsSettings& settings() const { return settings_; }
    // A negative or non-finite time is refused with an error line; that field keeps its value.
    void setSettings(AdsSettings settings);

    // `onComplete` runs at the next pump. Loads do not wait for it.
    void initialize(std::function<void()> onComplete);

    BannerView createBanner(std::string unitId, AdSize size, AdPosition position);
    Interstitial createInterstitial(std::string unitId);
    RewardedVideo rewardedVideo();

    // Takes the network's answers due by the clock's time (waiting briefly for the worker when one is
    // due but not answered yet), so loads land and a shown ad whose time is up closes; then delivers
    // every event raised since the last pump, in order. Events raised by handlers wait for the next
    // pump.
    void pump();

    // The full-screen ad on screen, for the window's overlay and the ads state.
    std::optional<ShownAd> shownAd() const;
    // The player closed it: a video closed before its end grants no reward.
    void closeShownAd();
    // The player tapped it: raises LeftApplication; the ad stays on screen.
    void clickShownAd();
    // A loaded, visible banner for the window backend to draw.
    std::optional<BannerOnScreen> bannerOnScreen() const;

    AdsState state() const;
    // The ads state as one JSON line (the console's `ads` command).
    std::string stateJson() const;

    // Blocks until the network's worker has answered every request sent so far (the answers still wait
    // for their due time and for pump); false if `timeout` passed first.
    bool waitForNetwork(std::chrono::milliseconds timeout);

    // The SDK's clock, in seconds.
    double now() const { return clock_(); }

  private:
    friend class AdObject;
    friend class BannerView;
    friend class Interstitial;
    friend class RewardedVideo;

    using SlotId = std::uint32_t;
    enum class LoadState { Idle, Loading, Loaded, Failed };

    struct Listener {
        SubscriptionId id = 0;
        AdEventType type = AdEventType::Loaded;
        bool active = true;
        AdEventHandler handler;
    };
    struct Slot {
        AdFormat format = AdFormat::Banner;
        std::string unitId;
        LoadState load = LoadState::Idle;
        std::uint32_t serial = 0; // the load an answer must match
        bool visible = false;     // banner only
        AdSize size;
        AdPosition position = AdPosition::Top;
        // Shared so a handler being called survives its own unsubscribe or its ad's destruction.
        std::vector<std::shared_ptr<Listener>> listeners;
    };
    struct Showing {
        SlotId slot = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        std::uint32_t serial = 0; // the network's ShowEnd answer that closes this show
        double ends = 0;          // on the SDK's clock
    };
    struct QueuedEvent {
        SlotId slot = 0;
        AdEvent event;
    };

    SlotId addSlot(AdFormat format, std::string unitId);
    Slot* findSlot(SlotId id);
    const Slot* findSlot(SlotId id) const;
    void raise(SlotId slot, AdEventType type, std::string error = {});
    void load(SlotId id);
    void showFullScreen(SlotId id);
    void setBannerVisible(SlotId id, bool visible);
    void destroySlot(SlotId id);
    SubscriptionId subscribe(SlotId id, AdEventType type, AdEventHandler handler);
    bool unsubscribe(SlotId id, SubscriptionId subscription);
    void applyAnswer(const AdNetwork::Answer& answer);
    void endShow(bool watchedToEnd);
    void deliver(const QueuedEvent& queued);
    void unlinkInactiveListeners();
    AdFormatCounts& counts(AdFormat format) { return counts_[static_cast<int>(format)]; }

    AdsSettings settings_;
    AdsClock clock_;
    std::unordered_map<SlotId, Slot> slots_;
    SlotId nextSlot_ = 1;
    SlotId videoSlot_ = 0;
    SubscriptionId nextSubscription_ = 1;
    std::optional<Showing> showing_;
    std::uint32_t showSerial_ = 0;
    std::array<AdFormatCounts, kAdFormatCount> counts_{};
    bool initialized_ = false;
    std::vector<std::function<void()>> initHandlers_;
    std::vector<QueuedEvent> pending_;    // raised since the last pump
    std::vector<QueuedEvent> delivering_; // the batch this pump is delivering
    std::vector<AdNetwork::Answer> answers_;
    std::vector<std::function<void()>> initDelivering_;
    bool dispatching_ = false; // listeners are unlinked only after a batch, never during one
    bool unlinkPending_ = false;
    AdNetwork network_; // last: its worker stops before the rest is torn down
};

} // namespace gw::ads
