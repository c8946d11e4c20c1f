/*
 * Keeps each ad as a numbered slot whose load state changes as calls and network answers arrive. A
 * load or show sends a request due at a clock time; pump later takes the due answers, applies
 * them, and only then runs game handlers. State changes never call handlers directly: raise queues
 * events in pending_, and pump delivers them as one batch. Serial numbers tie an answer to the
 * load or show that asked for it, so overtaken answers are dropped. Slot calls such as load and
 * subscribe need a slot that exists, which the ad objects check first.
 */
#include "platform/kits/ads/AdsSdk.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"

namespace gw::ads {
namespace {

// How long pump waits for the worker to give an answer that is already due. The worker answers at
// once, so only a stalled machine ever reaches this.
constexpr auto kWorkerPatience = std::chrono::seconds(2);

double wallClockSeconds() {
    return std::chrono::duration<double>(AdNetwork::WallClock::now().time_since_epoch()).count();
}

// Every caller runs on the main thread (calls and pump), as the trace requires.
void traceAd(std::string_view event, AdFormat format) {
    if (Trace::on()) Trace::event(event, {{"kind", formatName(format)}});
}

// A missing reference inside a handler ends only that handler, with the engine's error line.
template <class F> void guarded(const char* callback, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Engine::reportCallbackError(nullptr, callback, e);
    }
}

const char* handlerName(AdEventType type) {
    switch (type) {
    case AdEventType::Loaded:
        return "ads loaded handler";
    case AdEventType::FailedToLoad:
        return "ads failedToLoad handler";
    case AdEventType::Opened:
        return "ads opened handler";
    case AdEventType::Rewarded:
        return "ads rewarded handler";
    case AdEventType::Closed:
        return "ads closed handler";
    case AdEventType::LeftApplication:
        return "ads leftApplication handler";
    }
    return "ads handler";
}

// Zero is accepted and makes an answer due at once; an infinite time would give a due time that
// never arrives.
bool validSeconds(double seconds) { return std::isfinite(seconds) && seconds >= 0; }

} // namespace

std::shared_ptr<AdsSdk> AdsSdk::create(AdsSettings settings, AdsClock clock) {
    // Shared ownership is required, since ad objects are made from weak_from_this(). make_shared
    // needs a public constructor, so the PassKey argument steers callers here instead.
    return std::make_shared<AdsSdk>(PassKey{}, std::move(settings), std::move(clock));
}

AdsSdk::AdsSdk(PassKey, AdsSettings settings, AdsClock clock)
    : clock_(clock ? std::move(clock) : AdsClock(wallClockSeconds)) {
    // settings_ still holds its defaults here, so a refused time falls back to the default.
    setSettings(std::move(settings));
    // The shared video takes slot 1, the first id; 0 is left to mark an empty ad object.
    videoSlot_ = addSlot(AdFormat::RewardedVideo, {});
    pending_.reserve(16);
    delivering_.reserve(16);
    answers_.reserve(16);
}

AdsSdk::~AdsSdk() = default;

// Each time is checked on its own, so one bad field does not cost the caller the others. New times
// affect only later loads and shows, because a due time is fixed when its request is sent. The
// reward is read when a video ends.
void AdsSdk::setSettings(AdsSettings settings) {
    if (!validSeconds(settings.networkDelaySeconds)) {
        Log::error("ads: network delay must be a number of seconds >= 0; keeping " +
                   std::to_string(settings_.networkDelaySeconds));
        settings.networkDelaySeconds = settings_.networkDelaySeconds;
    }
    if (!validSeconds(settings.showDurationSeconds)) {
        Log::error("ads: show duration must be a number of seconds >= 0; keeping " +
                   std::to_string(settings_.showDurationSeconds));
        settings.showDurationSeconds = settings_.showDurationSeconds;
    }
    settings_ = std::move(settings);
}

void AdsSdk::initialize(std::function<void()> onComplete) {
    // An empty handler becomes a no-op rather than being skipped, because pump marks the SDK
    // initialized only when it finds an entry in this list.
    initHandlers_.push_back(onComplete ? std::move(onComplete) : [] {});
}

BannerView AdsSdk::createBanner(std::string unitId, AdSize size, AdPosition position) {
    const SlotId id = addSlot(AdFormat::Banner, std::move(unitId));
    Slot& slot = slots_.at(id);
    // Set directly rather than through setBannerVisible, so that creating a banner does not count
    // as a show.
    slot.visible = true;
    slot.size = size;
    slot.position = position;
    return BannerView(weak_from_this(), id);
}

Interstitial AdsSdk::createInterstitial(std::string unitId) {
    return Interstitial(weak_from_this(), addSlot(AdFormat::Interstitial, std::move(unitId)));
}

RewardedVideo AdsSdk::rewardedVideo() { return RewardedVideo(weak_from_this(), videoSlot_); }

AdsSdk::SlotId AdsSdk::addSlot(AdFormat format, std::string unitId) {
    // Ids count upwards and are not reused after a slot is erased, so an object left over from a
    // destroyed ad does not reach a newer one.
    const SlotId id = nextSlot_++;
    Slot& slot = slots_[id];
    slot.format = format;
    slot.unitId = std::move(unitId);
    return id;
}

AdsSdk::Slot* AdsSdk::findSlot(SlotId id) {
    const auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &it->second;
}

const AdsSdk::Slot* AdsSdk::findSlot(SlotId id) const {
    const auto it = slots_.find(id);
    return it == slots_.end() ? nullptr : &it->second;
}

// The slot must exist, as its format is read here. Nothing runs yet: the event waits in pending_,
// and is dropped at delivery if the ad has been destroyed by then.
void AdsSdk::raise(SlotId slot, AdEventType type, std::string error) {
    QueuedEvent& queued = pending_.emplace_back();
    queued.slot = slot;
    queued.event.type = type;
    queued.event.format = findSlot(slot)->format;
    queued.event.error = std::move(error);
    if (type == AdEventType::Rewarded) queued.event.reward = settings_.reward;
}

// Loading again gives up an ad already held, since the state leaves Loaded at once whatever the
// outcome.
void AdsSdk::load(SlotId id) {
    Slot& slot = *findSlot(id);
    ++slot.serial; // an answer to an earlier load of this ad is now stale
    ++counts(slot.format).requests;
    traceAd("ad requested", slot.format);
    // A malformed id fails here without reaching the network, but its event still waits for a
    // pump, so the caller never hears of it inside load.
    if (!isWellFormedUnitId(slot.unitId)) {
        Log::error("ads: cannot load " + std::string(formatName(slot.format)) + ": malformed ad-unit id \"" +
                   slot.unitId + "\"");
        slot.load = LoadState::Failed;
        ++counts(slot.format).failures;
        traceAd("ad failed", slot.format);
        raise(id, AdEventType::FailedToLoad, "malformed ad-unit id");
        return;
    }
    slot.load = LoadState::Loading;
    // Whether the load succeeds is decided now, so a later change of settings does not alter an
    // answer in flight.
    network_.request({AdNetwork::AnswerKind::Load, id, slot.serial, settings_.loadsSucceed},
                     now() + settings_.networkDelaySeconds);
}

void AdsSdk::applyAnswer(const AdNetwork::Answer& answer) {
    Slot* slot = findSlot(answer.ad);
    // Load an ad twice and the requests carry serials 1 and 2; answer 1 then meets a slot at
    // serial 2 and is dropped. requests rises by two, but only one Loaded is raised.
    if (!slot || slot->serial != answer.serial || slot->load != LoadState::Loading) return;
    if (answer.filled) {
        slot->load = LoadState::Loaded;
        ++counts(slot->format).loads;
        traceAd("ad loaded", slot->format);
        raise(answer.ad, AdEventType::Loaded);
    } else {
        slot->load = LoadState::Failed;
        ++counts(slot->format).failures;
        traceAd("ad failed", slot->format);
        Log::info("ads: " + std::string(formatName(slot->format)) + " failed to load: no fill");
        raise(answer.ad, AdEventType::FailedToLoad, "no fill");
    }
}

void AdsSdk::showFullScreen(SlotId id) {
    Slot& slot = *findSlot(id);
    const std::string name(formatName(slot.format));
    if (slot.load != LoadState::Loaded) {
        Log::warning("ads: " + name + " is not loaded; nothing shown");
        return;
    }
    if (showing_) {
        Log::warning("ads: a " + std::string(formatName(showing_->format)) + " is on screen; " + name +
                     " not shown");
        return;
    }
    slot.load = LoadState::Idle; // one show per load
    const double ends = now() + settings_.showDurationSeconds;
    // Format and unit id are copied because the slot can change under a shown ad: an
    // interstitial's may be destroyed, and the video's may get a new unit id for its next load.
    showing_ = Showing{id, slot.format, slot.unitId, ++showSerial_, ends};
    // The end of the show is itself a network answer, so a timed close arrives through pump just
    // as loads do.
    network_.request({AdNetwork::AnswerKind::ShowEnd, id, showSerial_, false}, ends);
    ++counts(slot.format).shows;
    traceAd("ad shown", slot.format);
    raise(id, AdEventType::Opened);
}

// Needs an ad on screen, as showing_ is dereferenced unchecked. It is cleared before the events
// are queued, so handlers already find the screen free for another show.
void AdsSdk::endShow(bool watchedToEnd) {
    const Showing ended = std::move(*showing_);
    showing_.reset();
    // An ad whose object was dropped while on screen still closes, but no one hears of it.
    if (!findSlot(ended.slot)) return;
    // Rewarded is queued before Closed, so by the time a Closed handler runs, any reward has
    // already been delivered.
    if (watchedToEnd && ended.format == AdFormat::RewardedVideo) raise(ended.slot, AdEventType::Rewarded);
    raise(ended.slot, AdEventType::Closed);
}

void AdsSdk::setBannerVisible(SlotId id, bool visible) {
    Slot& slot = *findSlot(id);
    // Only a change from hidden to visible counts: on a hidden banner, show, show, hide, show adds
    // two.
    if (visible && !slot.visible) {
        ++counts(AdFormat::Banner).shows;
        traceAd("ad shown", AdFormat::Banner);
    }
    slot.visible = visible;
}

void AdsSdk::destroySlot(SlotId id) {
    if (id != videoSlot_) slots_.erase(id); // the shared video lives as long as the SDK
}

SubscriptionId AdsSdk::subscribe(SlotId id, AdEventType type, AdEventHandler handler) {
    if (!handler) {
        Log::error("ads: cannot subscribe an empty handler to " + std::string(eventName(type)));
        return 0;
    }
    // One counter serves all ads, so an id belongs to a single subscription, and passing it to
    // another ad's unsubscribe returns false.
    const SubscriptionId subscription = nextSubscription_++;
    findSlot(id)->listeners.push_back(
        std::make_shared<Listener>(Listener{subscription, type, true, std::move(handler)}));
    return subscription;
}

bool AdsSdk::unsubscribe(SlotId id, SubscriptionId subscription) {
    auto& listeners = findSlot(id)->listeners;
    // A listener switched off during a batch stays in the list until the batch ends; testing
    // active makes a second unsubscribe return false.
    const auto it = std::find_if(listeners.begin(), listeners.end(),
                                 [&](const auto& l) { return l->id == subscription && l->active; });
    if (it == listeners.end()) return false;
    (*it)->active = false;
    // With listeners A, B and C, erasing A while it runs would move B to index 0; the walk would
    // go on to C at index 1, miss B, then read past the end.
    if (dispatching_)
        unlinkPending_ = true; // the batch being delivered walks this list by index
    else
        listeners.erase(it);
    return true;
}

void AdsSdk::unlinkInactiveListeners() {
    for (auto& [id, slot] : slots_)
        std::erase_if(slot.listeners, [](const auto& l) { return !l->active; });
    unlinkPending_ = false;
}

// Answers are applied before delivery begins, so the events they raise go out in this same pump.
void AdsSdk::pump() {
    // A nested pump would clear and swap the very lists the outer one is walking.
    if (dispatching_) {
        Log::error("ads: pump called from an ads event handler; ignored");
        return;
    }
    if (!network_.takeDue(now(), answers_, kWorkerPatience))
        Log::warning("ads: the network thread is late; its answers land at a later frame");
    for (const AdNetwork::Answer& answer : answers_) {
        if (answer.kind == AdNetwork::AnswerKind::Load)
            applyAnswer(answer);
        else if (showing_ && showing_->serial == answer.serial) // a show closed early is long gone
            endShow(true);
    }

    dispatching_ = true;
    initDelivering_.clear();
    // Swapped out so that a handler calling initialize adds to the other list, not the one being
    // walked; its callback runs at the next pump. These handlers run before the events, so
    // completion is heard ahead of a load that lands in the same pump.
    initDelivering_.swap(initHandlers_);
    for (auto& onComplete : initDelivering_) {
        // Set before the handler runs, so the handler already sees the SDK as initialized.
        initialized_ = true;
        guarded("ads initialisation handler", onComplete);
    }
    delivering_.clear();
    // The same swap keeps events raised by handlers for the next pump and lets both buffers keep
    // their capacity. A Closed handler that loads a malformed id, for example, gets its
    // FailedToLoad one pump later.
    delivering_.swap(pending_);
    for (const QueuedEvent& queued : delivering_)
        deliver(queued);
    dispatching_ = false;
    // Runs only after the batch, when no walk depends on the listener indexes.
    if (unlinkPending_) unlinkInactiveListeners();
}

void AdsSdk::deliver(const QueuedEvent& queued) {
    const Slot* slot = findSlot(queued.slot);
    if (!slot) return;
    // Listeners added by a handler hear only later events.
    const std::size_t count = slot->listeners.size();
    for (std::size_t i = 0; i < count; ++i) {
        slot = findSlot(queued.slot); // a handler may have destroyed the ad
        if (!slot) return;
        // The index stays in range because listeners are only added, not erased, while a batch
        // runs.
        const std::shared_ptr<Listener> listener = slot->listeners[i];
        if (!listener->active || listener->type != queued.event.type) continue;
        guarded(handlerName(queued.event.type), [&] { listener->handler(queued.event); });
    }
}

std::optional<ShownAd> AdsSdk::shownAd() const {
    if (!showing_) return std::nullopt;
    const double left = showing_->ends - now();
    // Once the end time passes, the ad stays up until a pump or a close ends it; clamping makes
    // -0.02 seconds read as 0 meanwhile.
    return ShownAd{showing_->format, std::max(0.0, left)};
}

void AdsSdk::closeShownAd() {
    if (!showing_) {
        Log::warning("ads: no ad is on screen to close");
        return;
    }
    // Judged by the clock, not by whether the network's answer has landed. With an end at 30,
    // closing a video at 30.1 before the next pump still grants the reward, while closing at 29.9
    // raises Closed alone.
    endShow(now() >= showing_->ends);
}

void AdsSdk::clickShownAd() {
    if (!showing_) {
        Log::warning("ads: no ad is on screen to tap");
        return;
    }
    // raise needs a live slot, so a tap on an ad whose object was dropped raises nothing.
    if (findSlot(showing_->slot)) raise(showing_->slot, AdEventType::LeftApplication);
}

std::optional<BannerOnScreen> AdsSdk::bannerOnScreen() const {
    std::optional<std::pair<SlotId, const Slot*>> first; // lowest id: the oldest banner wins
    for (const auto& [id, slot] : slots_) {
        // Reloading a banner takes it off screen until the new answer lands, because its state is
        // no longer Loaded.
        if (slot.format != AdFormat::Banner || !slot.visible || slot.load != LoadState::Loaded) continue;
        if (!first || id < first->first) first = {id, &slot};
    }
    if (!first) return std::nullopt;
    const Slot& slot = *first->second;
    return BannerOnScreen{slot.size, slot.position};
}

// Flags are combined over all ads of a format, so one loaded interstitial is enough. bannerShown
// ignores loading and can be true while nothing is drawn.
AdsState AdsSdk::state() const {
    AdsState state;
    state.initialized = initialized_;
    for (const auto& [id, slot] : slots_) {
        const bool loaded = slot.load == LoadState::Loaded;
        switch (slot.format) {
        case AdFormat::Banner:
            state.bannerLoaded |= loaded;
            state.bannerShown |= slot.visible;
            break;
        case AdFormat::Interstitial:
            state.interstitialLoaded |= loaded;
            break;
        case AdFormat::RewardedVideo:
            state.videoLoaded |= loaded;
            break;
        }
    }
    state.counts = counts_;
    state.showing = shownAd();
    return state;
}

std::string AdsSdk::stateJson() const {
    const AdsState s = state();
    const auto kind = [&](AdFormat format, bool loaded) {
        const AdFormatCounts& c = s.counts[static_cast<int>(format)];
        // The ordered type writes keys in the order they are added, which keeps the line's layout
        // fixed.
        nlohmann::ordered_json j;
        j["loaded"] = loaded;
        if (format == AdFormat::Banner) j["shown"] = s.bannerShown;
        j["requests"] = c.requests;
        j["loads"] = c.loads;
        j["failures"] = c.failures;
        j["shows"] = c.shows;
        return j;
    };
    nlohmann::ordered_json j;
    j["initialized"] = s.initialized;
    j["banner"] = kind(AdFormat::Banner, s.bannerLoaded);
    j["interstitial"] = kind(AdFormat::Interstitial, s.interstitialLoaded);
    j["rewardedVideo"] = kind(AdFormat::RewardedVideo, s.videoLoaded);
    // s.showing was filled from showing_ within this call, so when it is set showing_ can be
    // dereferenced for the unit id, which ShownAd does not carry.
    if (s.showing) {
        j["showing"] = {{"format", formatName(s.showing->format)},
                        {"unitId", showing_->unitId},
                        {"secondsLeft", s.showing->secondsLeft}};
    } else {
        j["showing"] = nullptr;
    }
    return j.dump();
}

bool AdsSdk::waitForNetwork(std::chrono::milliseconds timeout) { return network_.waitUntilAnswered(timeout); }

} // namespace gw::ads
