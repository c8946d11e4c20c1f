// The busiest level, warmed up headless, runs its frames without touching the heap: eleven soldiers,
// civilians, traffic, the HUD and the sound, a few hundred frames of it. (This program counts every
// allocation: the counting allocator lives here.)
#include <gtest/gtest.h>

#include <string>

#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"
#include "scenes/BuildList.h"
#include "support/CountingAllocator.h"
#include "support/EngineFixture.h"

namespace gw::test {
namespace {

using CityAllocationTest = EngineFixture;

TEST_F(CityAllocationTest, LevelTenRunsItsFramesWithoutHeapAllocations) {
    SoundManager::applicationIsQuitting = false;
    engine.system<ads::AdsSystem>();
    engine.system<PhysicsSystem>();
    engine.system<NavSystem>().setCacheFolder(freshTempDir("city-allocation-navcache"));
    engine.system<AnimationSystem>();
    engine.system<TweenSystem>();
    engine.system<AudioSystem>();
    engine.setBuildList(scenes::buildList());
    settings().setInt(kLevelNo, 10);
    engine.loadSceneNow(0);
    stepFrames(1);
    engine.loadSceneNow(2);
    stepFrames(60);
    std::string error;
    ASSERT_TRUE(engine.system<UiSystem>().pressButton("skipObjective", error)) << error;
    stepFrames(120); // pools, lists and scratch buffers reach their working size

    const long before = bench::allocationCount.load();
    stepFrames(300);
    EXPECT_EQ(bench::allocationCount.load() - before, 0) << log.dump();
    EXPECT_EQ(settings().getInt(kLevelNo, 0), 10) << "the level is still being played";
}

} // namespace
} // namespace gw::test
