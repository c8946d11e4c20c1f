/*
 * Builds the ad widgets once, then copies the SDK's state onto them every frame. build creates the
 * banner strip and the full-screen panel, both inactive, and keeps handles to the parts that
 * change; sync polls the SDK and touches a widget only where it differs. The buttons work the
 * other way: they call the SDK, and the panel follows at a later sync. The SDK is held as a plain
 * pointer, so it must outlive the overlay's use of it.
 */
#include "platform/kits/ads/AdOverlay.h"

#include <cmath>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/kits/ads/AdsSdk.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"

namespace gw::ads {

namespace {

Object& place(Object& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    Object& o = parent.scene().createObject(name, parent);
    auto& rect = o.addComponent<RectLayout>();
    rect.setAnchors(anchor, anchor);
    rect.setAnchoredPosition(position);
    rect.setSize(size);
    return o;
}

Text& text(Object& o, const char* value, int size, Color color) {
    auto& t = o.addComponent<Text>();
    t.setText(value);
    t.setFontSize(size);
    t.setColor(color);
    t.setAlignment(TextAlignment::Center);
    return t;
}

Button& button(Object& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, const char* caption) {
    Object& o = place(parent, name, anchor, position, size);
    o.addComponent<Image>().setColor({0.3f, 0.32f, 0.38f, 1});
    Object& label = parent.scene().createObject("Text", o);
    text(label, caption, 26, {1, 1, 1, 1});
    return o.addComponent<Button>();
}

} // namespace

void AdOverlay::build(AdsSdk& sdk) {
    sdk_ = &sdk;
    Object& root = object();
    const AdSize size = AdSize::standardBanner();
    // The standard 320 x 50 banner becomes 480 x 75 canvas pixels at scale 1.5, set off from its
    // anchor by half its height, 37.5.
    Object& banner = place(root, "adBanner", {0.5f, 0}, {0, size.height * kBannerScale * 0.5f},
                           {size.width * kBannerScale, size.height * kBannerScale});
    banner.addComponent<Image>().setColor({0.96f, 0.96f, 0.96f, 1});
    Object& bannerText = root.scene().createObject("Text", banner);
    text(bannerText, "Ad  -  Test banner", 18, {0.16f, 0.16f, 0.16f, 1});
    banner.setActive(false);
    banner_ = banner;

    Object& screen = root.scene().createObject("adScreen", root);
    screen.addComponent<RectLayout>().stretch();
    screen.addComponent<Image>().setColor({0.05f, 0.055f, 0.08f, 0.96f});
    // Title and countdown start empty; sync fills them in once an ad is shown.
    title_ = text(place(screen, "adTitle", {0.5f, 0.3f}, {0, 40}, {1000, 80}), "", 56, {1, 1, 1, 1});
    countdown_ =
        text(place(screen, "adCountdown", {0.5f, 0.3f}, {0, 110}, {600, 40}), "", 26, {0.8f, 0.8f, 0.8f, 1});
    button(screen, "adVisit", {0.5f, 0.62f}, {0, 25}, {260, 50}, "Visit advertiser").addListener([this] {
        if (sdk_) sdk_->clickShownAd();
    });
    button(screen, "adClose", {1, 0}, {-45, 45}, {50, 50}, "X").addListener([this] {
        if (sdk_) sdk_->closeShownAd();
    });
    screen.setActive(false);
    screen_ = screen;
}

void AdOverlay::sync() {
    if (!sdk_) return;
    const bool bannerShown = sdk_->bannerOnScreen().has_value();
    // Compared first so that setActive runs only on a change, not on every frame.
    if (banner_.deref().activeSelf() != bannerShown) banner_.deref().setActive(bannerShown);
    const auto shown = sdk_->shownAd();
    if (screen_.deref().activeSelf() != shown.has_value()) screen_.deref().setActive(shown.has_value());
    if (!shown) {
        // Real counts are clamped to 0 or more, so -1 matches none of them and the next ad's first
        // sync writes its countdown even if it starts on the same second.
        shownSeconds_ = -1;
        return;
    }
    const bool video = shown->format == AdFormat::RewardedVideo;
    const char* title = video ? "Rewarded video" : "Advertisement";
    if (title_.deref().text() != title) title_.deref().setText(title);
    // Rewritten only when the whole second changes.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, shown->secondsLeft)));
    if (seconds != shownSeconds_) {
        shownSeconds_ = seconds;
        countdown_.deref().setText("closes in " + std::to_string(seconds) + " s");
    }
}

} // namespace gw::ads
