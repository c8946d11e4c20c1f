#pragma once
// The engine's hook for the ads SDK: owns the one SDK of the engine and delivers its events at the
// start of every frame. Reach it with Engine::current().system<gw::ads::AdsSystem>().sdk().
// The SDK counts the engine's real time (simulated in headless runs, so they stay deterministic).
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/kits/ads/AdOverlay.h"
#include "platform/kits/ads/AdsSdk.h"

namespace gw::ads {

class AdsSystem : public EngineSystem {
  public:
    AdsSystem() : sdk_(AdsSdk::create({}, [] { return Engine::current().time().realtimeSinceStartup; })) {}

    AdsSdk& sdk() { return *sdk_; }
    void frameStart() override;

  private:
    std::shared_ptr<AdsSdk> sdk_;
    Handle<AdOverlay> overlay_;
};

} // namespace gw::ads
