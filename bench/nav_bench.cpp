// Navigation: building and loading a city-sized mesh, path queries, crowd updates and their allocations.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include <recastnavigation/DetourAlloc.h>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshBuilder.h"
#include "support/CountingAllocator.h"

namespace {

// Detour allocates through its own hook rather than operator new: count those too.
void* detourAlloc(std::size_t size, dtAllocHint) {
    // The block comes from malloc because the matching hook set below is std::free; the two must
    // stay a pair.
    ++gw::bench::allocationCount;
    return std::malloc(size);
}
// The setter returns nothing, so the comma expression supplies the value for a constant whose
// initialisation runs the call. That installs the hook before main, and so before the first mesh
// is built: no block from Detour's default allocator can reach the new free function.
const bool detourCounted = (dtAllocSetCustom(detourAlloc, std::free), true);

using namespace gw;

// 400 m x 400 m of ground with a 10 x 10 grid of buildings of varied size and height.
NavGeometry city() {
    NavGeometry geometry;
    const Vec3 ground[] = {{-200, 0, -200}, {200, 0, -200}, {200, 0, 200}, {-200, 0, 200}};
    // Both triangles are wound so that their normals point up: for 0, 2, 1 the cross product of
    // the edges has a positive y.
    const int quad[] = {0, 2, 1, 0, 3, 2};
    geometry.addWalkable(ground, quad);
    // The fixed seed makes the same city on every run, so timings can be compared.
    std::mt19937 random(42);
    std::uniform_real_distribution<float> size(6, 12), height(4, 12);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const float h = height(random);
            // Centres are 40 m apart, from -180 to 180 on both axes. The two size draws sit in a
            // braced list, which is evaluated left to right, so their order is fixed.
            geometry.addBox({-180.0f + i * 40, h, -180.0f + j * 40}, {size(random), h, size(random)},
                            Quat::identity(), NavArea::Obstacle);
        }
    return geometry;
}

const NavGeometry& cityGeometry() {
    static const NavGeometry geometry = city();
    return geometry;
}

NavMesh& cityMesh() {
    // Built on first use and then shared by the path and crowd benchmarks, which both ask for it
    // before their timed loops. The result is dereferenced unchecked, so the build must succeed.
    static std::unique_ptr<NavMesh> mesh = NavMeshBuilder().build(cityGeometry());
    return *mesh;
}

struct Uniform {
    std::mt19937 engine{7};
    // A float distribution can round up to its upper bound, so the bound sits just below 1 to keep
    // the result under 1.
    std::uniform_real_distribution<float> unit{0, 0.999999f};
    float operator()() { return unit(engine); }
};

void BM_BuildCity(benchmark::State& state) {
    NavMeshBuilder builder;
    builder.setWorkerCount(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(builder.build(cityGeometry()));
}
// Real time is used because the work is spread over worker threads, which the calling thread's CPU
// time would leave out.
BENCHMARK(BM_BuildCity)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadCachedCity(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() / "gw_nav_bench").string();
    // Leftovers from an earlier run are removed first, so the untimed build below writes the cache
    // that the loop then reads.
    std::filesystem::remove_all(folder);
    NavMeshBuilder builder;
    builder.build(cityGeometry(), folder);
    for (auto _ : state) {
        benchmark::DoNotOptimize(builder.build(cityGeometry(), folder));
        // A rebuild would be far slower than a load, so the run is marked as failed rather than
        // reported as a load time.
        if (!builder.lastBuildFromCache()) state.SkipWithError("cache not used");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadCachedCity)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PathQuery(benchmark::State& state) {
    NavMesh& mesh = cityMesh();
    Uniform uniform;
    // The generator is captured by reference, so the sequence continues however often the function
    // object is copied; uniform must outlive it.
    const std::function<float()> random01 = [&uniform] { return uniform(); };
    std::vector<Vec3> ends;
    for (int i = 0; i < 512; ++i)
        ends.push_back(*mesh.randomPoint(random01));
    Vec3 corners[256];
    std::size_t i = 0;
    for (auto _ : state) {
        // Start and goal never share an index: they differ by 6i + 3, which is odd and so no
        // multiple of 512. For i = 100 the path runs from point 100 to 703 % 512 = 191.
        benchmark::DoNotOptimize(mesh.findPath(ends[i % 512], ends[(i * 7 + 3) % 512], corners));
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PathQuery);

void BM_CrowdUpdate(benchmark::State& state) {
    NavMesh& mesh = cityMesh();
    const int agents = static_cast<int>(state.range(0));
    const bool mostlyLowRate = state.range(1) != 0; // three in four far from everyone's sight
    NavAgentParams params;
    params.keepsToPath = state.range(2) != 0; // walking their own paths rather than steered by the crowd
    Uniform uniform;
    const std::function<float()> random01 = [&uniform] { return uniform(); };
    std::vector<Vec3> destinations;
    for (int i = 0; i < 1024; ++i)
        destinations.push_back(*mesh.randomPoint(random01));
    // The capacity has to cover the largest agent count registered below, 1,000.
    NavCrowd crowd(mesh, 1024);
    for (int i = 0; i < agents; ++i) {
        const int id = crowd.addAgent(*mesh.randomPoint(random01), params);
        crowd.setDestination(id, destinations[i % destinations.size()]);
        // With 1,000 agents and ids from 0 to 999, 750 run at the low rate and the 250 whose id
        // divides by 4 at the full one.
        crowd.setLowRate(id, mostlyLowRate && id % 4 != 0);
    }
    std::size_t next = 0;
    // One crowd update, then a new destination for each agent that has no path. The pending check
    // spares those still waiting for an answer, whose request would otherwise be replaced every
    // frame. Ids are taken to run from 0 to agents - 1, as addAgent has to hand them out.
    auto step = [&] {
        crowd.update(1.0f / 60);
        for (int id = 0; id < agents; ++id)
            if (!crowd.hasPath(id) && !crowd.pathPending(id))
                crowd.setDestination(id, destinations[next++ % destinations.size()]);
    };
    for (int i = 0; i < 120; ++i)
        step(); // paths found, everyone walking
    // Read after the warm-up, so allocations made while adding agents and finding first paths are
    // left out; Detour's own are included through the hook above.
    const long before = gw::bench::allocationCount.load();
    for (auto _ : state)
        step();
    state.counters["allocs_per_update"] = static_cast<double>(gw::bench::allocationCount.load() - before) /
                                          static_cast<double>(state.iterations());
}
// The values in each Args list are read by position as range(0), range(1) and range(2), so their
// order must match the names.
BENCHMARK(BM_CrowdUpdate)
    ->ArgNames({"agents", "lowRate", "keepsToPath"})
    ->Args({100, 0, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({100, 0, 1})
    ->Args({1000, 0, 1})
    ->Args({1000, 1, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
