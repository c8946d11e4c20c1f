// NPC brains: soldiers patrolling a city on the navigation mesh, whole engine frames (brains, crowd,
// animation) averaged over one 0.3 s step grid, against the same city with the brains switched off;
// heap allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

#include "camera/CameraControl.h"
#include "npc/AI.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/kits/shooter/WaypointGroup.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "scenes/CityNpcs.h"
#include "support/CountingAllocator.h"

namespace {

using namespace gw;

constexpr float kFrame = 1.0f / 60;
constexpr int kGridFrames = 18; // 0.3 s: every brain steps once

// 400 m x 400 m of streets around a 10 x 10 grid of buildings, the player in a far corner, `count`
// soldiers of faction 2 each patrolling three waypoints near where it stands.
struct City {
    explicit City(int count) : engine(3) {
        // The mixer holds 512 sources and every soldier brings two: the rest stay silent, said once.
        Log::setSink([](LogLevel level, std::string_view text) {
            static bool mixerFullSaid = false;
            const bool mixerFull = text.find("audio sources are in use") != std::string_view::npos;
            if (level == LogLevel::Info || (mixerFull && std::exchange(mixerFullSaid, true))) return;
            Log::writeToStderr(level, text);
        });
        Scene& scene = engine.startEmptyScene("City");
        block(scene, {0, -0.5f, 0}, {400, 1, 400}, NavArea::Walkable);
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                block(scene, {-180.0f + i * 40, 4, -180.0f + j * 40},
                      {engine.random().range(6.0f, 12.0f), 8, engine.random().range(6.0f, 12.0f)},
                      NavArea::Obstacle);
        NavSystem& nav = engine.system<NavSystem>();
        nav.setCrowdCapacity(count + 16);
        nav.rebuild();
        const NavMesh& mesh = *nav.mesh();

        PlayerRig rig = buildPlayerRig(scene, {-198, 1.05f, -198});
        auto& view = rig.camera->addComponent<CameraControl>();
        view.playerObj = rig.player;
        scene.createObject(kNpcRegistryObjectName).addComponent<NpcRegistry>();

        const auto animations = scenes::npcAnimations();
        auto near = [&](Vec3 at) {
            const Vec3 offset{engine.random().range(-15.0f, 15.0f), 0, engine.random().range(-15.0f, 15.0f)};
            return mesh.nearestPoint(at + offset, {4, 2, 4}).value_or(at);
        };
        for (int i = 0; i < count; ++i) {
            Vec3 at;
            do {
                at = *mesh.randomPoint([this] { return engine.random().range(0.0f, 0.999f); });
            } while (at.x < -150 && at.z < -150); // out of the player's corner
            Object& route = scene.createObject("Route");
            auto& group = route.addComponent<WaypointGroup>();
            for (int w = 0; w < 3; ++w) {
                Object& wp = scene.createObject("Waypoint", route);
                wp.transform().setPosition(near(at));
                group.wayPoints.push_back(wp);
            }
            Object& o = scene.createObject("Soldier");
            o.setActive(false);
            o.setLayer(13);
            o.transform().setPosition(at);
            o.addComponent<CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
            o.addComponent<NavAgent>().setRadius(0.4f);
            o.addComponent<AnimationController>(animations);
            o.addComponent<NpcAttack>();
            o.addComponent<NpcDamage>();
            AI& brain = o.addComponent<AI>();
            brain.factionNum = 2;
            brain.waypointGroup = group;
            o.setActive(true);
            soldiers.push_back(&brain);
        }
        for (int i = 0; i < 240; ++i)
            engine.step(kFrame); // paths found, routines on their grid, everyone walking
    }
    static void block(Scene& scene, Vec3 centre, Vec3 size, NavArea area) {
        Object& o = scene.createObject("Block");
        o.transform().setPosition(centre);
        auto& box = o.addComponent<BoxCollider>(size);
        box.setStatic(true);
        box.setNavArea(area);
    }
    Engine engine;
    std::vector<AI*> soldiers;
};

void runGrid(benchmark::State& state, City& city) {
    const long before = bench::allocationCount.load();
    for (auto _ : state)
        for (int f = 0; f < kGridFrames; ++f)
            city.engine.step(kFrame);
    const double frames = static_cast<double>(state.iterations()) * kGridFrames;
    state.counters["frame_time"] =
        benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(bench::allocationCount.load() - before) / frames;
}

void BM_SoldiersPatrolling(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    runGrid(state, city);
    int patrolling = 0;
    for (const AI* soldier : city.soldiers)
        patrolling += std::string_view(soldier->rootRoutine()) == "Patrol";
    state.counters["patrolling"] = patrolling;
}
BENCHMARK(BM_SoldiersPatrolling)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same city and agents, the brains switched off once everyone walks: what the frame costs without
// them.
void BM_SoldiersWithoutBrains(benchmark::State& state) {
    City city(static_cast<int>(state.range(0)));
    for (AI* soldier : city.soldiers) {
        soldier->stopAllRoutines();
        soldier->setEnabled(false);
    }
    runGrid(state, city);
}
BENCHMARK(BM_SoldiersWithoutBrains)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
