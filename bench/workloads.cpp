// Five standard engine workloads, measured the way engines are usually compared: the headless engine at a
// fixed frame time of exactly 1/60 s with one physics step per frame, fixed seeds, each figure the median of
// five runs. One line per metric, "metric_name N value unit", then "# metric_name N min max".
//
//   workloads           N = 100, 1,000 and 10,000 (the navigation bake once)
//   workloads --quick   N = 100 only
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kRuns = 5;

// The steady clock never runs backwards, so a difference cannot come out negative, and the double
// keeps fractions of a millisecond.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh engine stepping exactly 1/60 s with one physics step per frame.
std::unique_ptr<gw::Engine> makeEngine(std::uint64_t seed) {
    auto engine = std::make_unique<gw::Engine>(seed);
    // The fixed step equals the frame time that timeFrames passes to step, which is what keeps
    // physics at one step per frame.
    engine->mutableTime().fixedDeltaTime = kFrame;
    engine->system<gw::PhysicsSystem>();
    engine->startEmptyScene("Workload");
    return engine;
}

struct FrameTimes {
    double meanMs = 0, worstMs = 0;
};

// Steps the warm-up frames untimed, then times each of the following frames on its own. frames
// must be above zero because the mean divides by it, while warmup may be 0 when the caller has
// already stepped the engine.
FrameTimes timeFrames(gw::Engine& engine, int warmup, int frames) {
    for (int i = 0; i < warmup; ++i)
        engine.step(kFrame);
    FrameTimes t;
    double total = 0;
    for (int i = 0; i < frames; ++i) {
        auto start = Clock::now();
        engine.step(kFrame);
        double ms = msSince(start);
        total += ms;
        // Each frame needs its own reading for this: a single timer around the loop would give the
        // mean but hide one slow frame.
        t.worstMs = std::max(t.worstMs, ms);
    }
    t.meanMs = total / frames;
    return t;
}

// Takes the vector by value because sorting reorders it, and needs at least one value. With five
// runs, index 5 / 2 = 2 is the middle of the sorted values; an even count would give the upper of
// the two middle ones.
void report(const char* metric, int n, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("%s %d %.6g %s\n", metric, n, values[values.size() / 2], unit);
    std::printf("# %s %d min %.6g max %.6g\n", metric, n, values.front(), values.back());
    // Pushes each metric out at once, so finished results are visible through a pipe while a
    // longer workload is still running.
    std::fflush(stdout);
}

// ---------------------------------------------------------------- process and routines

class Idle : public gw::Behaviour {
  public:
    // Left empty on purpose: with no work here, the frame time shows what the engine spends on
    // reaching each behaviour.
    void update() override {}
};

class Waiter : public gw::Behaviour {
  public:
    // Never finishes, so the number of live routines stays constant during a measurement. At 1/60
    // s a frame, a 0.3 s wait spans about 18 frames.
    gw::Routine loop() {
        for (;;)
            co_await gw::WaitSeconds{0.3f};
    }
};

// ---------------------------------------------------------------- rays

void buildBoxCity(gw::Scene& scene, gw::Random& random, float area, int boxes, float minSize, float maxSize) {
    gw::Object& ground = scene.createObject("Ground");
    // The ground is 1 thick and centred at -0.5, so its top lies at y = 0.
    ground.transform().setPosition({0, -0.5f, 0});
    auto& g = ground.addComponent<gw::BoxCollider>(gw::Vec3{area, 1, area});
    g.setStatic(true);
    for (int i = 0; i < boxes; ++i) {
        gw::Object& box = scene.createObject("Box");
        // Braces evaluate their elements from left to right, so the random draws happen in a fixed
        // order and a given seed always builds the same city. Moving the draws into ordinary
        // function arguments would lose that guarantee.
        gw::Vec3 size{random.range(minSize, maxSize), random.range(minSize, maxSize),
                      random.range(minSize, maxSize)};
        // Half the height as the centre puts the box on the ground: a box 6 high sits at y = 3.
        // Boxes may overlap, as positions are drawn independently.
        box.transform().setPosition(
            {random.range(-area / 2, area / 2), size.y / 2, random.range(-area / 2, area / 2)});
        box.addComponent<gw::BoxCollider>(size).setStatic(true);
    }
}

// Casts a set number of rays per update and adds up their count and time over the frames. With the
// default of 0 it casts nothing, so the scene can be stepped before the count is set.
class RayCaster : public gw::Behaviour {
  public:
    int raysPerFrame = 0;
    double queryMs = 0;
    long rays = 0;
    void update() override {
        gw::Random& random = engine().random();
        gw::RaycastHit hit;
        auto start = Clock::now();
        for (int i = 0; i < raysPerFrame; ++i) {
            // Rays start 1 above the ground and run level. The city built by rays() has boxes at
            // least 2 high, so no ray passes over a box in its way. The cosine and sine give a
            // direction of length 1.
            gw::Vec3 origin{random.range(-100.f, 100.f), 1.0f, random.range(-100.f, 100.f)};
            float angle = random.range(0.f, 6.2831853f);
            gw::Physics::raycast(origin, {std::cos(angle), 0, std::sin(angle)}, 50.0f, gw::kAllLayers, hit);
        }
        // The time covers drawing the random origins and angles as well as the casts, but nothing
        // else in the frame.
        queryMs += msSince(start);
        rays += raysPerFrame;
    }
};

// ---------------------------------------------------------------- brains

// A thinker as the game's soldiers think when nothing is in sight: a sight ray to the player, then the
// NPC registry's closest-target query (the game's own, over every brain of the scene). The rest of the
// brain interface has nothing to do in this workload.
class Brain : public gw::Behaviour, public gw::NpcBrain {
  public:
    int faction = 1;
    gw::Handle<gw::Object> player;
    gw::NpcRegistry* registry = nullptr;
    gw::NpcBrain* closest = nullptr;
    // Registers think under the name that brains() passes to invokeRepeating; the two strings must
    // match.
    Brain() { exposeCall("think", &Brain::think); }
    void think() {
        // Both ends are raised by the same 1.6, so the sight ray runs from eye height to eye
        // height. The hit is not read afterwards, since only the cost of the cast matters here.
        gw::Vec3 from = transform().position() + gw::Vec3{0, 1.6f, 0};
        gw::Vec3 to = player->transform().position() + gw::Vec3{0, 1.6f, 0};
        gw::Vec3 d = to - from;
        gw::RaycastHit hit;
        gw::Physics::raycast(from, d.normalized(), d.length(), gw::kAllLayers, hit);
        closest = registry->closestHostile(&object(), transform().position(), INFINITY, faction);
    }

    gw::Behaviour& npcBehaviour() override { return *this; }
    int npcFaction() const override { return faction; }
    bool npcHuntsPlayer() const override { return false; }
    bool npcIsCivilian() const override { return false; }
    bool npcHeardPlayer() const override { return false; }
    float npcSneakRangeFactor() const override { return 1; }
    float npcEyeHeight() const override { return 1.6f; }
    gw::Vec3 npcEyePoint() const override { return transform().position() + gw::Vec3{0, 1.6f, 0}; }
    gw::Vec3 npcAimPoint() const override { return {}; }
    gw::PlayerWalker* npcPlayerWalker() const override { return nullptr; }
    void npcTargetPlayer(const char*) override {}
    void npcTargetNpc(gw::NpcBrain& other, const char*) override { closest = &other; }
    void npcSetAimPoint(gw::Vec3) override {}
    void npcHurtAt(float) override {}
    bool npcDamaged() const override { return false; }
    bool npcIgnoresFriendlyFire() const override { return false; }
    void npcMarkDamaged(bool) override {}
    bool npcPlayerIsBehind() const override { return false; }
    bool npcSpawned() const override { return false; }
    bool npcCountsAsKill() const override { return true; }
    gw::NpcSpawner* npcSpawner() const override { return nullptr; }
    void npcHandOver(gw::NpcSpawner&, bool, gw::WaypointGroup*, int) override {}
    void npcSpawn() override {}
    void npcGoToPosition(gw::Vec3, bool) override {}
    bool npcLeadsPlayer() const override { return false; }
    bool npcFollowingOrOrdered() const override { return false; }
    void npcStopFollowing() override {}
    gw::AudioClipPtr npcMoveToClip(bool) const override { return nullptr; }
    gw::AudioSource* npcVoice() override { return nullptr; }
};

// ---------------------------------------------------------------- the workloads

void baseline() {
    std::vector<double> v;
    for (int run = 0; run < kRuns; ++run) {
        // A new engine for each run keeps objects and state from one run out of the next. The same
        // holds for the other engine workloads.
        auto e = makeEngine(1);
        // After 30 untimed frames, 300 timed ones cover 5 s of simulated time. process() uses the
        // same counts, so its figures can be compared with this empty scene.
        v.push_back(timeFrames(*e, 30, 300).meanMs);
    }
    report("baseline_frame_ms", 0, v, "ms");
}

void process(int n) {
    std::vector<double> v;
    for (int run = 0; run < kRuns; ++run) {
        auto e = makeEngine(1);
        for (int i = 0; i < n; ++i)
            e->activeScene().createObject("o").addComponent<Idle>();
        v.push_back(timeFrames(*e, 30, 300).meanMs);
    }
    report("process_frame_ms", n, v, "ms");
}

void routines(int n) {
    std::vector<double> mean, worst;
    for (int run = 0; run < kRuns; ++run) {
        auto e = makeEngine(1);
        auto& w = e->activeScene().createObject("w").addComponent<Waiter>();
        // Steps once before the routines exist, so the engine's first frame stays out of the
        // timing. The warm-up below is therefore 0.
        e->step(kFrame);
        // All n routines start between the same two frames and wait equally long, so they wake
        // together about every 18 frames. The mean spreads that burst over the quiet frames, which
        // is why the worst frame is reported too.
        for (int i = 0; i < n; ++i)
            w.startRoutine(w.loop());
        FrameTimes t = timeFrames(*e, 0, 300);
        mean.push_back(t.meanMs);
        worst.push_back(t.worstMs);
    }
    report("routine_frame_ms", n, mean, "ms");
    report("routine_peak_frame_ms", n, worst, "ms");
}

void rays(int n) {
    std::vector<double> perMs, frame;
    // Fewer frames at the largest size keep the run short and still give plenty of rays: 10,000 x
    // 60 = 600,000, against 1,000 x 300 = 300,000.
    int frames = n >= 10000 ? 60 : 300;
    for (int run = 0; run < kRuns; ++run) {
        auto e = makeEngine(1);
        buildBoxCity(e->activeScene(), e->random(), 200, 500, 2, 10);
        auto& caster = e->activeScene().createObject("caster").addComponent<RayCaster>();
        e->step(kFrame);
        // Set only after the first step, so that step casts no rays. Clearing both totals together
        // keeps the ratio below limited to the timed frames.
        caster.raysPerFrame = n;
        caster.queryMs = 0;
        caster.rays = 0;
        frame.push_back(timeFrames(*e, 0, frames).meanMs);
        // Divides by the time spent inside the caster alone, whereas the frame figure includes the
        // rest of the engine's work.
        perMs.push_back(static_cast<double>(caster.rays) / caster.queryMs);
    }
    report("ray_per_ms", n, perMs, "rays/ms");
    report("ray_frame_ms", n, frame, "ms");
}

// Sizes here are half extents, unlike the full sizes in buildBoxCity: the ground spans 400 by 400
// with its top at y = 0. Obstacle centres stay within 180 and half widths within 10, so none
// reaches past the edge at 200.
gw::NavGeometry navCity(gw::Random& random) {
    gw::NavGeometry g;
    g.addBox({0, -0.5f, 0}, {200, 0.5f, 200}, gw::Quat::identity(), gw::NavArea::Walkable);
    for (int i = 0; i < 100; ++i) {
        gw::Vec3 half{random.range(4.f, 10.f), random.range(3.f, 15.f), random.range(4.f, 10.f)};
        g.addBox({random.range(-180.f, 180.f), half.y, random.range(-180.f, 180.f)}, half,
                 gw::Quat::identity(), gw::NavArea::Obstacle);
    }
    return g;
}

// Bakes the same geometry five times with a new builder each time and hands the last mesh to the
// caller. The geometry is made once, before any timing starts, and the reported N of 100 is its
// obstacle count.
std::unique_ptr<gw::NavMesh> navBake(bool printFigure) {
    gw::Random random(7);
    gw::NavGeometry geometry = navCity(random);
    std::vector<double> v;
    std::unique_ptr<gw::NavMesh> mesh;
    for (int run = 0; run < kRuns; ++run) {
        gw::NavMeshBuilder builder;
        auto start = Clock::now();
        mesh = builder.build(geometry);
        v.push_back(msSince(start));
    }
    if (printFigure) report("nav_bake_ms", 100, v, "ms");
    return mesh;
}

void navPaths(const gw::NavMesh& mesh, int n) {
    std::vector<double> v;
    std::vector<gw::Vec3> corners(256);
    for (int run = 0; run < kRuns; ++run) {
        // Seeds 1 to 5 give each run its own set of point pairs, repeatable from one program run
        // to the next.
        gw::Random random(static_cast<std::uint64_t>(run + 1));
        std::vector<std::pair<gw::Vec3, gw::Vec3>> pairs;
        // Keeps the samples strictly below 1, even if the generator returns 1 itself.
        auto r01 = [&] { return std::min(random.value(), 0.99999f); };
        // Either lookup can come back empty, so the loop counts accepted pairs rather than
        // attempts. All pairs are ready before the clock starts, which leaves only path finding in
        // the timing.
        while (static_cast<int>(pairs.size()) < n) {
            auto a = mesh.randomPoint(r01), b = mesh.randomPoint(r01);
            if (a && b) pairs.emplace_back(*a, *b);
        }
        auto start = Clock::now();
        for (auto& [a, b] : pairs)
            mesh.findPath(a, b, corners);
        // A rate, so higher is better: 1,000 paths in 50 ms give 20.
        v.push_back(n / msSince(start));
    }
    report("nav_path_per_ms", n, v, "paths/ms");
}

void brains(int n) {
    std::vector<double> mean, worst;
    // Both counts are whole multiples of the 18 frames in a 0.3 s think period, 1 and 16 periods,
    // so no part of the cycle is weighted more than another.
    int frames = n >= 10000 ? 18 : 288;
    for (int run = 0; run < kRuns; ++run) {
        auto e = makeEngine(1);
        buildBoxCity(e->activeScene(), e->random(), 200, 500, 2, 10);
        gw::Object& player = e->activeScene().createObject("Player");
        auto& registry = e->activeScene().createObject("NPC Manager").addComponent<gw::NpcRegistry>();
        for (int i = 0; i < n; ++i) {
            gw::Object& o = e->activeScene().createObject("npc");
            o.transform().setPosition(
                {e->random().range(-100.f, 100.f), 0, e->random().range(-100.f, 100.f)});
            auto& b = o.addComponent<Brain>();
            // Deals out factions 1, 2 and 3 in turn.
            b.faction = 1 + i % 3; // every other faction is hostile
            b.player = player;
            b.registry = &registry;
            registry.add(b);
            // The random first delay spreads the thinking over the period instead of piling it
            // into one frame: 1,000 brains come to about 56 per frame.
            b.invokeRepeating("think", e->random().range(0.f, 0.3f), 0.3f);
        }
        // The 18 warm-up frames last 0.3 s, as long as the longest first delay.
        FrameTimes t = timeFrames(*e, 18, frames);
        mean.push_back(t.meanMs);
        worst.push_back(t.worstMs);
    }
    report("brain_frame_ms", n, mean, "ms");
    report("brain_peak_frame_ms", n, worst, "ms");
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else {
            // Any unknown argument ends the program with status 2 before anything is measured.
            std::fprintf(stderr, "usage: workloads [--quick]\n");
            return 2;
        }
    }
    // Drops informational messages and sends the rest to stderr, so stdout carries only the metric
    // lines.
    gw::Log::setSink([](gw::LogLevel level, std::string_view text) {
        if (level != gw::LogLevel::Info) gw::Log::writeToStderr(level, text);
    });
    std::vector<int> sizes = quick ? std::vector<int>{100} : std::vector<int>{100, 1000, 10000};
    baseline();
    for (int n : sizes)
        process(n);
    for (int n : sizes)
        routines(n);
    for (int n : sizes)
        rays(n);
    // Baked once and then shared by all path sizes, so those figures differ only in the number of
    // queries.
    std::unique_ptr<gw::NavMesh> mesh = navBake(true);
    for (int n : sizes)
        navPaths(*mesh, n);
    for (int n : sizes)
        brains(n);
    return 0;
}
