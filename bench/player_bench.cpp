// Per-frame cost of the player and its camera: the walker moving against a small yard (ground, walls),
// the look turning, the rifle held, and the camera in first person or orbiting in third person with its
// line-of-sight cast. One engine frame of 1/60 s per iteration; also counts heap allocations per frame
// (should be 0).
#include <benchmark/benchmark.h>

#include "camera/CameraControl.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/physics/Collider.h"
#include "support/CountingAllocator.h"

namespace {

void box(gw::Scene& scene, gw::Vec3 centre, gw::Vec3 size) {
    gw::Object& o = scene.createObject("Box");
    o.transform().setPosition(centre);
    o.addComponent<gw::BoxCollider>(size).setStatic(true);
}

void buildYard(gw::Scene& scene) {
    box(scene, {0, -0.5f, 0}, {200, 1, 200});
    for (int i = 0; i < 8; ++i) // walls the orbit's cast meets now and then
        box(scene, {20.0f * static_cast<float>(i % 3) - 20, 2, 6.0f + 3.0f * static_cast<float>(i)},
            {6, 4, 0.5f});
}

// The same engine frame without the player: what the frame costs the player and camera is the difference.
void BM_EngineFrameWithoutPlayer(benchmark::State& state) {
    gw::Engine engine(3);
    buildYard(engine.startEmptyScene("Bench"));
    for (int i = 0; i < 60; ++i)
        engine.step(1.0f / 60.0f);
    for (auto _ : state)
        engine.step(1.0f / 60.0f);
}
BENCHMARK(BM_EngineFrameWithoutPlayer);

void playerFrame(benchmark::State& state, bool thirdPerson) {
    gw::Engine engine(3);
    gw::Scene& scene = engine.startEmptyScene("Bench");
    buildYard(scene);
    gw::PlayerRig rig = gw::buildPlayerRig(scene, {0, 1.05f, 0}, [](gw::WeaponInventory& inv) {
        inv.setOwned(1, true);
        inv.firstWeapon = 1;
    });
    // As in a headless game run: the guns' sounds move on, and nobody hears them.
    engine.system<gw::AudioSystem>().setOutput(gw::AudioOutput::Silent);
    CameraControl& cam = rig.camera->addComponent<CameraControl>();
    cam.playerObj = rig.player;
    cam.offset = {0.4f, 0.5f};
    cam.clipMask = 1;
    gw::Input& input = engine.input();
    input.markAxisPerFrame("Mouse X");
    for (int i = 0; i < 90; ++i)
        engine.step(1.0f / 60.0f);
    if (thirdPerson) {
        input.tap("view");
        for (int i = 0; i < 120; ++i)
            engine.step(1.0f / 60.0f);
    }
    input.setAxis("Vertical", 1);
    input.setAxis("Horizontal", 0.3f);
    for (int i = 0; i < 60; ++i) { // warm every buffer up
        input.setAxis("Mouse X", 1.5f);
        engine.step(1.0f / 60.0f);
    }
    const long before = gw::bench::allocationCount.load();
    long frames = 0;
    for (auto _ : state) {
        input.setAxis("Mouse X", 1.5f); // walking in a wide circle
        engine.step(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(gw::bench::allocationCount.load() - before) / static_cast<double>(frames);
    state.counters["third_person"] = cam.thirdPersonActive ? 1 : 0;
}

void BM_PlayerFrameFirstPerson(benchmark::State& state) { playerFrame(state, false); }
void BM_PlayerFrameThirdPerson(benchmark::State& state) { playerFrame(state, true); }
BENCHMARK(BM_PlayerFrameFirstPerson);
BENCHMARK(BM_PlayerFrameThirdPerson);

} // namespace

BENCHMARK_MAIN();
