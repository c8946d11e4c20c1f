/*
 * Runs the ads SDK once a frame: waiting events go out first, then an overlay is built in the
 * persistent scene if the handle holds none.
 */
#include "platform/kits/ads/AdsSystem.h"

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"

namespace gw::ads {

void AdsSystem::frameStart() {
    sdk_->pump();
    if (overlay_) return;
    Object& root = Engine::current().persistentScene().createObject("AdsCanvas");
    root.addComponent<Canvas>().setSortOrder(AdOverlay::kSortOrder);
    auto& overlay = root.addComponent<AdOverlay>();
    overlay.build(*sdk_);
    overlay.sync();
    overlay_ = overlay;
}

} // namespace gw::ads
