/*
 * Keeps one ads object alive across scene loads and drives a banner, an interstitial and a
 * rewarded video through the engine's ads SDK. The first instance to wake claims the shared
 * pointer; start then creates the ads, subscribes to the video's events and requests the first
 * loads. After that, each attempt to show an interstitial or video is followed by a request for
 * the next one. A finished video's reward travels from the SDK event to a handler here, which
 * passes it on as a named message to the receiver object.
 */
#include "ads/AdsManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/kits/ads/AdRequest.h"
#include "platform/kits/ads/AdsSystem.h"

namespace {

gw::ads::AdRequest freshRequest() { return gw::ads::AdRequestBuilder().build(); }

} // namespace

AdsManager::AdsManager() {
    // These names are how the methods are reached by string, so they must stay in step with
    // whatever calls them that way.
    exposeCall("ShowBanner", &AdsManager::ShowBanner);
    exposeCall("HideBanner", &AdsManager::HideBanner);
    exposeCall("showAdmobInter", &AdsManager::showAdmobInter);
    exposeCall("showAdmobVideo", &AdsManager::showAdmobVideo);
    exposeCall("load_rewardedEvent", &AdsManager::load_rewardedEvent);
    exposeCall("destroy_rewardedEvent", &AdsManager::destroy_rewardedEvent);
}

gw::ads::AdsSdk& AdsManager::sdk() const { return engine().system<gw::ads::AdsSystem>().sdk(); }

void AdsManager::awake() {
    // A later copy, such as one from a reloaded scene, destroys its own object and leaves the
    // first instance in place.
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
}

void AdsManager::start() {
    gw::ads::AdsSdk& ads = sdk();
    // The completion callback is empty: start goes on to create and load the ads without waiting
    // for it.
    ads.initialize([] {});
    if (!admob_bannerView)
        admob_bannerView =
            ads.createBanner(admob_BannerId, gw::ads::AdSize::standardBanner(), gw::ads::AdPosition::Top);
    admob_interstitial = ads.createInterstitial(admob_InterstitialId);
    const gw::ads::AdRequest request = freshRequest();
    admob_bannerView.load(request);
    admob_interstitial.load(request);
    HideBanner();
    // Must come before loadRewardedVideo, because it fetches the video object that the load is
    // called on.
    load_rewardedEvent();
    loadRewardedVideo();
    ShowBanner();
}

void AdsManager::onDestroy() {
    // The SDK outlives this object; its handlers must not.
    if (rewardedSubscription_) destroy_rewardedEvent();
}

void AdsManager::ShowBanner() { admob_bannerView.show(); }

void AdsManager::HideBanner() { admob_bannerView.hide(); }

void AdsManager::showAdmobInter() {
    // If nothing is loaded yet, nothing is shown, but a new interstitial is requested either way.
    if (admob_interstitial.isLoaded()) admob_interstitial.show();
    // Replacing drops a load still in flight.
    admob_interstitial = sdk().createInterstitial(admob_InterstitialId);
    admob_interstitial.load(freshRequest());
}

bool AdsManager::isRewardReady() const { return rewardBasedVideo.isLoaded(); }

void AdsManager::showAdmobVideo() {
    // The load that follows runs whether or not a video was shown, so a call made too early still
    // asks for one.
    if (rewardBasedVideo.isLoaded()) rewardBasedVideo.show();
    loadRewardedVideo();
}

void AdsManager::loadRewardedVideo() { rewardBasedVideo.load(freshRequest(), admob_rewardedId); }

void AdsManager::load_rewardedEvent() {
    using gw::ads::AdEvent;
    using gw::ads::AdEventType;
    rewardBasedVideo = sdk().rewardedVideo();
    // Through a handle: a handler never reaches a destroyed manager.
    const gw::Handle<AdsManager> self(this);
    rewardedSubscription_ = rewardBasedVideo.subscribe(
        AdEventType::Rewarded, [self](const AdEvent& e) { self->HandleRewardBasedVideoRewarded(e); });
    closedSubscription_ = rewardBasedVideo.subscribe(
        AdEventType::Closed, [self](const AdEvent& e) { self->HandleRewardBasedVideoClosed(e); });
    leftSubscription_ = rewardBasedVideo.subscribe(AdEventType::LeftApplication, [self](const AdEvent& e) {
        self->HandleRewardBasedVideoLeftApplication(e);
    });
}

void AdsManager::destroy_rewardedEvent() {
    if (!rewardBasedVideo) return; // never subscribed
    rewardBasedVideo.unsubscribe(rewardedSubscription_);
    rewardBasedVideo.unsubscribe(closedSubscription_);
    rewardBasedVideo.unsubscribe(leftSubscription_);
    // Zero marks the subscriptions as gone; onDestroy tests the rewarded one to decide whether
    // there is anything to remove.
    rewardedSubscription_ = closedSubscription_ = leftSubscription_ = 0;
}

void AdsManager::HandleRewardBasedVideoRewarded(const gw::ads::AdEvent& /*args*/) {
    // An unset receiver ends this handler with the engine's missing-reference error: nothing is
    // delivered and no new video is requested (the closed handler requests it).
    callBackObj->sendMessage(callBackFunction);
    loadRewardedVideo();
}

void AdsManager::HandleRewardBasedVideoClosed(const gw::ads::AdEvent& /*args*/) { loadRewardedVideo(); }

void AdsManager::HandleRewardBasedVideoLeftApplication(const gw::ads::AdEvent& /*args*/) {}
