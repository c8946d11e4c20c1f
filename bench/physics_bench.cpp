// Cast costs against a 500-box city on a ground mesh: through PhysicsWorld and through Bullet's own
// callbacks on the same world, plus the facade with moving colliders to sync, and allocations per query.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "support/BulletAllocationCounter.h"

namespace {

using namespace gw;

// A small linear congruential generator with a fixed seed. It gives the same numbers with every
// standard library, which the std distributions do not promise, so the city and the rays stay
// comparable between platforms.
struct Lcg {
    std::uint32_t state = 12345;
    float next() { // [0, 1)
        // Unsigned overflow wraps modulo 2^32, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // Only the top 24 bits are kept, as many as a float holds exactly. The largest result is
        // (2^24 - 1) / 2^24, still below 1; dividing all 32 bits could round up to 1.
        return float(state >> 8) / float(1u << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }
};

struct Ray {
    Vec3 origin, direction;
};

// Boxes on a 15 m grid over 300 m x 300 m, 4-12 m wide and 3-30 m tall; a 30 x 30 quad ground mesh.
void buildCity(PhysicsWorld& world) {
    Lcg rng;
    int boxes = 0;
    // The 23 x 23 cells would hold 529 boxes, so both loops also stop at 500: 21 full columns make
    // 483, and the next one gets the last 17.
    for (int gx = 0; gx < 23 && boxes < 500; ++gx)
        for (int gz = 0; gz < 23 && boxes < 500; ++gz, ++boxes) {
            // These are half sizes. A box is at most 12 m wide and centres are 13 m apart, which
            // leaves at least 1 m between neighbours.
            const float w = rng.range(2, 6), d = rng.range(2, 6), h = rng.range(1.5f, 15);
            PhysicsBodyDesc desc;
            desc.shape = PhysicsShape::box({w, h, d});
            // The half height is also the centre's height, so each box stands on y = 0.
            desc.position = {-150 + 7.5f + gx * 13.0f, h, -150 + 7.5f + gz * 13.0f};
            // Every third box, 167 of the 500, goes on layer 10 and the rest on layer 0.
            desc.layer = (boxes % 3 == 0) ? 10 : 0;
            desc.isStatic = true;
            world.add(desc);
        }
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
    // 30 quads a side need 31 x 31 = 961 vertices, 10 m apart, and give 1,800 triangles.
    const int n = 30;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            vertices.push_back({-150 + 300.0f * i / n, 0, -150 + 300.0f * j / n});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // A row holds n + 1 vertices, so c is one row on from a. For i = 1, j = 2 the corners
            // are a = 33, b = 34, c = 64, e = 65, and the triangles 33-34-65 and 33-65-64 both
            // face up.
            const std::uint32_t a = i * (n + 1) + j, b = a + 1, c = a + (n + 1), e = c + 1;
            indices.insert(indices.end(), {a, b, e, a, e, c});
        }
    PhysicsBodyDesc ground;
    ground.shape = PhysicsShape::mesh(std::move(vertices), std::move(indices));
    ground.isStatic = true;
    world.add(ground);
}

// Sight rays from eye height in the streets: mostly level, some pitched down to the ground.
std::vector<Ray> sightRays() {
    Lcg rng;
    // A seed other than the city's keeps the rays from following the same numbers as the boxes.
    rng.state = 777;
    std::vector<Ray> rays;
    for (int i = 0; i < 1024; ++i) {
        const float angle = rng.range(0, 6.2831853f);
        // This is the slope before normalising. From 1.6 m up, a ray at -0.15 reaches the ground
        // after about 10.7 m, while one flatter than about -0.027 does not within the 60 m sight
        // distance.
        const float pitch = rng.range(-0.15f, 0.05f);
        const Vec3 origin{-150 + 13.0f * float(int(rng.range(0, 23))), 1.6f, rng.range(-150, 150)};
        rays.push_back({origin, Vec3{std::cos(angle), pitch, std::sin(angle)}.normalized()});
    }
    return rays;
}

constexpr float kSightDistance = 60;

struct City {
    PhysicsWorld world;
    std::vector<Ray> rays = sightRays();
    City() { buildCity(world); }
};

// Built on the first call and then shared by the benchmarks, so each of them calls it before its
// timed loop.
City& city() {
    static City c;
    return c;
}

void BM_RaycastOurs(benchmark::State& state) {
    City& c = city();
    RaycastHit hit;
    std::size_t i = 0, hits = 0;
    const long before = bench::allocationCount.load();
    for (auto _ : state) {
        // There are 1,024 rays, a power of two, so the mask wraps the index as a modulo would.
        const Ray& r = c.rays[i++ & 1023];
        hits += c.world.raycast(r.origin, r.direction, kSightDistance, kSightMask, hit);
        benchmark::DoNotOptimize(hit);
    }
    // The snapshot was taken after the city was built, so only allocations made during the queries
    // are divided here.
    state.counters["allocs/query"] =
        double(bench::allocationCount.load() - before) / double(state.iterations());
    state.counters["hit%"] = 100.0 * double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastOurs);

// A level's load: the first query after the city's static inserts tidies the broadphase tree once.
void BM_FirstQueryAfterTheStaticInserts(benchmark::State& state) {
    const Ray r = city().rays[0];
    RaycastHit hit;
    for (auto _ : state) {
        // The clock is stopped while a fresh world is filled, and runs for the single raycast
        // only. A new world is needed every time, because the tidying happens once per world.
        state.PauseTiming();
        {
            PhysicsWorld world;
            buildCity(world);
            state.ResumeTiming();
            benchmark::DoNotOptimize(world.raycast(r.origin, r.direction, kSightDistance, kSightMask, hit));
            // Stopped again before the inner scope ends, so destroying the world is not timed; the
            // clock must then run again before the iteration finishes.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstQueryAfterTheStaticInserts)->Unit(benchmark::kMicrosecond);

// The same query with Bullet's stock closest-hit callback and the same layer filter.
void BM_RaycastRawBullet(benchmark::State& state) {
    City& c = city();
    auto* world = static_cast<btCollisionWorld*>(c.world.nativeWorld());
    std::size_t i = 0;
    for (auto _ : state) {
        const Ray& r = c.rays[i++ & 1023];
        const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet takes the two ends of the segment rather than a direction and a length; the
        // direction is a unit vector, so this one is 60 m long.
        const Vec3 end = r.origin + r.direction * kSightDistance;
        const btVector3 to(end.x, end.y, end.z);
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        // With every group bit set, the ray passes each body's own mask, which leaves the layer
        // mask below to decide what it can hit.
        cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        cb.m_collisionFilterMask = int(kSightMask);
        world->rayTest(from, to, cb);
        benchmark::DoNotOptimize(cb.m_hitPointWorld);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastRawBullet);

void BM_RaycastAllOurs(benchmark::State& state) {
    City& c = city();
    std::vector<RaycastHit> hits;
    // Room for 64 hits is reserved before the snapshot and the vector is reused, so its growth
    // does not count as a query allocation unless a ray meets more.
    hits.reserve(64);
    std::size_t i = 0;
    const long before = bench::allocationCount.load();
    for (auto _ : state) {
        const Ray& r = c.rays[i++ & 1023];
        c.world.raycastAll(r.origin, r.direction, kSightDistance, kSightMask, hits);
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["allocs/query"] =
        double(bench::allocationCount.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAllOurs);

// The third-person camera's line-of-sight cast: 0.3 m sphere over the orbit distance.
void BM_SphereCast(benchmark::State& state) {
    City& c = city();
    RaycastHit hit;
    std::size_t i = 0;
    const long before = bench::allocationCount.load();
    for (auto _ : state) {
        const Ray& r = c.rays[i++ & 1023];
        // The cast runs backwards along the ray and a little upwards, as from a head to a camera
        // behind it: a level look along x gives (-1, 0.3, 0).
        c.world.sphereCast(r.origin, 0.3f, r.direction * -1.0f + Vec3{0, 0.3f, 0}, 4, kAllLayers, hit);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["allocs/query"] =
        double(bench::allocationCount.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereCast);

// Through gw::Physics in a running engine with `range(0)` moving capsules synced before every query.
void BM_FacadeRaycastWithMovingColliders(benchmark::State& state) {
    Engine engine(1);
    Scene& scene = engine.startEmptyScene("Bench");
    // The boxes go straight into the physics world without scene objects, so the capsules are the
    // only colliders here with transforms to sync.
    buildCity(engine.system<PhysicsSystem>().world());
    std::vector<Object*> movers;
    for (int k = 0; k < state.range(0); ++k) {
        Object& o = scene.createObject("npc");
        // Rows of 20, with 13 m between capsules and 7 m between rows: number 45 stands at x =
        // -85, z = -126. At y = 1 a capsule 1.8 m tall clears the ground by 0.1 m.
        o.transform().setPosition({float(k % 20) * 13.0f - 150, 1, float(k / 20) * 7.0f - 140});
        o.addComponent<CapsuleCollider>(0.4f, 1.8f);
        movers.push_back(&o);
    }
    const std::vector<Ray>& rays = city().rays;
    RaycastHit hit;
    Physics::raycast(rays[0].origin, rays[0].direction, kSightDistance, kSightMask, hit); // settles the tree
    std::size_t i = 0;
    const long before = bench::allocationCount.load();
    for (auto _ : state) {
        const Ray& r = rays[i & 1023];
        // One NPC moves between queries, as a frame's updates would.
        Object& mover = *movers[i % movers.size()];
        // Each query moves the next capsule by 1 cm, so with 20 of them each one moves every 20th
        // query. At least one must exist, since the index is taken modulo their number.
        mover.transform().setPosition(mover.transform().position() + Vec3{0.01f, 0, 0});
        Physics::raycast(r.origin, r.direction, kSightDistance, kSightMask, hit);
        benchmark::DoNotOptimize(hit);
        ++i;
    }
    state.counters["allocs/query"] =
        double(bench::allocationCount.load() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FacadeRaycastWithMovingColliders)->Arg(20)->Arg(100);

} // namespace

BENCHMARK_MAIN();
