// The gameplay city: building the scene's objects, baking its navigation mesh from the colliders, and
// one running frame of the busiest level (eleven soldiers, civilians and traffic).
#include <benchmark/benchmark.h>

#include "audio/SoundManager.h"
#include "common/ProgressKeys.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/ads/AdsSystem.h"
#include "platform/kits/tween/TweenSystem.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/UiSystem.h"
#include "scenes/BuildList.h"
#include "scenes/CityScene.h"

namespace {

using namespace gw;

// The references are dropped, as the calls are only there so that the systems exist before the
// first scene is loaded.
void makeSystems(Engine& engine) {
    engine.system<ads::AdsSystem>();
    engine.system<PhysicsSystem>();
    engine.system<NavSystem>();
    engine.system<AnimationSystem>();
    engine.system<TweenSystem>();
    engine.system<AudioSystem>();
}

void BM_CityBuildObjects(benchmark::State& state) {
    // An empty sink drops every log line, so writing messages does not enter the timing.
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine(1);
    // The scene lives inside the loop, so its destruction is timed along with its building; the
    // counter is overwritten each time and keeps the last scene's count.
    for (auto _ : state) {
        Scene scene(engine, 2, "Gameplay");
        scenes::buildCityScene(scene);
        state.counters["objects"] = static_cast<double>(scene.objects().size());
    }
}
BENCHMARK(BM_CityBuildObjects)->Unit(benchmark::kMillisecond);

void BM_CityNavBake(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    Engine engine(1);
    Scene scene(engine, 2, "Gameplay");
    scenes::buildCityScene(scene);
    NavGeometry geometry;
    // Geometry is gathered once, before the loop, so only the bake itself is timed; the scene has
    // to be built first, since the colliders are read from it.
    NavSystem::collectGeometry(scene, geometry);
    for (auto _ : state) {
        NavMeshBuilder builder;
        builder.setWorkerCount(static_cast<int>(state.range(0)));
        auto mesh = builder.build(geometry);
        benchmark::DoNotOptimize(mesh);
        // A failed build gives a null mesh and is reported as 0 polygons.
        state.counters["polygons"] = mesh ? mesh->polygonCount() : 0;
    }
    state.counters["triangles"] = static_cast<double>(geometry.triangleCount());
}
BENCHMARK(BM_CityNavBake)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_CityFrameLevel10(benchmark::State& state) {
    Log::setSink([](LogLevel, std::string_view) {});
    // A static outlives any one engine, and the library may call this function several times while
    // it settles the iteration count, so every run resets the flag before making its own engine.
    SoundManager::applicationIsQuitting = false;
    Engine engine(1);
    makeSystems(engine);
    engine.setBuildList(scenes::buildList());
    // The level number has to be stored before the scenes load, so that they start with it already
    // set.
    settings().setInt(kLevelNo, 10);
    engine.loadSceneNow(0);
    engine.step(1.0f / 60);
    engine.loadSceneNow(2);
    for (int i = 0; i < 60; ++i)
        engine.step(1.0f / 60);
    std::string error;
    engine.system<UiSystem>().pressButton("skipObjective", error);
    // Another 120 frames, two seconds of game time, pass after the button press so that the timed
    // frames start with the level under way.
    for (int i = 0; i < 120; ++i)
        engine.step(1.0f / 60);
    for (auto _ : state)
        engine.step(1.0f / 60);
}
BENCHMARK(BM_CityFrameLevel10)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
