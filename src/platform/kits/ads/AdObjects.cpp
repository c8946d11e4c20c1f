/*
 * Forwards calls on the ad objects to the SDK slot each one names by number. An object holds a
 * weak pointer and a slot id, so a call locks the pointer for its own duration and looks the slot
 * up afresh. Actions go through liveSdk, which logs why an ad cannot be reached; the queries do
 * the lookup themselves and stay silent. Moving a banner or interstitial hands over the slot id
 * and empties the source, so one object at a time can end the ad.
 */
#include "platform/kits/ads/AdObjects.h"

#include <string>
#include <utility>

#include "platform/core/Log.h"
#include "platform/kits/ads/AdsSdk.h"

namespace gw::ads {

bool AdObject::isLoaded() const {
    const auto sdk = sdk_.lock();
    const AdsSdk::Slot* slot = sdk ? sdk->findSlot(slot_) : nullptr;
    return slot && slot->load == AdsSdk::LoadState::Loaded;
}

SubscriptionId AdObject::subscribe(AdEventType type, AdEventHandler handler) {
    const auto sdk = liveSdk("subscribe");
    return sdk ? sdk->subscribe(slot_, type, std::move(handler)) : 0;
}

bool AdObject::unsubscribe(SubscriptionId id) {
    const auto sdk = liveSdk("unsubscribe");
    return sdk && sdk->unsubscribe(slot_, id);
}

AdObject::operator bool() const {
    const auto sdk = sdk_.lock();
    return sdk && sdk->findSlot(slot_);
}

// A non-null result also proves the slot exists, which the SDK's slot calls rely on because they
// dereference it unchecked.
std::shared_ptr<AdsSdk> AdObject::liveSdk(std::string_view what) const {
    auto sdk = sdk_.lock();
    if (sdk && sdk->findSlot(slot_)) return sdk;
    // Slot 0 is tested first: an empty object has no SDK either and would otherwise be reported as
    // "the ads SDK is gone".
    const char* why = slot_ == 0 ? "the ad object is empty"
                      : sdk      ? "the ad was destroyed"
                                 : "the ads SDK is gone";
    Log::error("ads: cannot " + std::string(what) + ": " + why);
    return nullptr;
}

// A second call finds no SDK to lock and does nothing, so destroy() followed by the destructor
// ends the ad once.
void AdObject::release() {
    if (const auto sdk = sdk_.lock()) sdk->destroySlot(slot_);
    sdk_.reset();
    slot_ = 0;
}

void AdObject::takeFrom(AdObject& other) {
    sdk_ = std::move(other.sdk_);
    other.sdk_.reset();
    slot_ = std::exchange(other.slot_, 0);
}

BannerView& BannerView::operator=(BannerView&& other) noexcept {
    if (this != &other) {
        // The old ad must end before takeFrom overwrites its slot id, or it would stay in the SDK
        // with no owner.
        release();
        takeFrom(other);
    }
    return *this;
}

void BannerView::load(const AdRequest&) {
    if (const auto sdk = liveSdk("load banner")) sdk->load(slot_);
}

void BannerView::show() {
    if (const auto sdk = liveSdk("show banner")) sdk->setBannerVisible(slot_, true);
}

void BannerView::hide() {
    if (const auto sdk = liveSdk("hide banner")) sdk->setBannerVisible(slot_, false);
}

bool BannerView::isShown() const {
    const auto sdk = sdk_.lock();
    const AdsSdk::Slot* slot = sdk ? sdk->findSlot(slot_) : nullptr;
    return slot && slot->visible;
}

Interstitial& Interstitial::operator=(Interstitial&& other) noexcept {
    if (this != &other) {
        release();
        takeFrom(other);
    }
    return *this;
}

void Interstitial::load(const AdRequest&) {
    if (const auto sdk = liveSdk("load interstitial")) sdk->load(slot_);
}

void Interstitial::show() {
    if (const auto sdk = liveSdk("show interstitial")) sdk->showFullScreen(slot_);
}

void RewardedVideo::load(const AdRequest&, std::string_view unitId) {
    const auto sdk = liveSdk("load rewarded video");
    if (!sdk) return;
    // Set before load, which checks the slot's unit id; the shared video's slot starts with an
    // empty one.
    sdk->findSlot(slot_)->unitId = unitId;
    sdk->load(slot_);
}

void RewardedVideo::show() {
    if (const auto sdk = liveSdk("show rewarded video")) sdk->showFullScreen(slot_);
}

} // namespace gw::ads
