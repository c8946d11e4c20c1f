#pragma once
// The SDK's ads on screen, as UI widgets on a canvas of their own above every scene's (so the console's
// `ui`, headless runs and any backend see them like the rest of the UI): the banner strip while a
// banner is visible, and a full-screen ad with its title, its countdown, a "Visit advertiser" button
// and a close button ("adClose") while one is shown. The full-screen backing takes every pointer, so
// nothing under it can be pressed. AdsSystem creates it, in the persistent scene, on its first frame.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {
class Text;
}

namespace gw::ads {

class AdsSdk;

class AdOverlay : public Behaviour {
  public:
    static constexpr int kSortOrder = 1000;     ///< above every scene's canvas
    static constexpr float kBannerScale = 1.5f; ///< banner dp to canvas pixels

    const char* typeName() const override { return "AdOverlay"; }

    // Builds the widgets under this object (which must carry the canvas).
    void build(AdsSdk& sdk);
    // Shows and hides the widgets as the SDK's state says (update calls it).
    void sync();

  protected:
    void update() override { sync(); }

  private:
    AdsSdk* sdk_ = nullptr;
    Handle<Object> banner_;
    Handle<Object> screen_;
    Handle<Text> title_;
    Handle<Text> countdown_;
    int shownSeconds_ = -1;
};

} // namespace gw::ads
