// The ads SDK's cost on the main thread: an idle pump each frame, and a load's round trip through
// the network thread (zero delay) to its handler.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/kits/ads/AdsSdk.h"

namespace {

using namespace gw::ads;

AdsSettings instantNetwork() {
    AdsSettings settings;
    settings.networkDelaySeconds = 0;
    return settings;
}

void BM_AdsPumpIdle(benchmark::State& state) {
    auto sdk = AdsSdk::create(instantNetwork());
    BannerView banner =
        sdk->createBanner(sdk->settings().bannerUnitId, AdSize::standardBanner(), AdPosition::Top);
    Interstitial interstitial = sdk->createInterstitial(sdk->settings().interstitialUnitId);
    banner.load(AdRequestBuilder().build());
    interstitial.load(AdRequestBuilder().build());
    // Both loads finish and the pump below delivers their results before timing starts, so the
    // timed pumps do not include that work.
    sdk->waitForNetwork(std::chrono::seconds(10));
    sdk->pump();
    for (auto _ : state)
        sdk->pump();
}
BENCHMARK(BM_AdsPumpIdle);

void BM_AdsLoadRoundTrip(benchmark::State& state) {
    auto sdk = AdsSdk::create(instantNetwork());
    Interstitial interstitial = sdk->createInterstitial(sdk->settings().interstitialUnitId);
    int loaded = 0;
    // Subscribed before the first load so that every delivery is counted.
    interstitial.subscribe(AdEventType::Loaded, [&](const AdEvent&) { ++loaded; });
    // Built once outside the loop, which keeps the builder's cost out of the measurement.
    const AdRequest request = AdRequestBuilder().build();
    for (auto _ : state) {
        interstitial.load(request);
        sdk->waitForNetwork(std::chrono::seconds(10));
        // The handler's count rises during the pump, so load, wait and pump must stay in this
        // order for one iteration to cover one whole trip.
        sdk->pump();
    }
    // Exactly one Loaded event is expected per iteration; without this check, loads that failed or
    // timed out would still be reported as a timing.
    if (loaded != static_cast<int>(state.iterations())) state.SkipWithError("a load was not delivered");
}
BENCHMARK(BM_AdsLoadRoundTrip);

} // namespace

BENCHMARK_MAIN();
