// Rendering stage costs, headless: one camera pass over a city-sized set of 364 renderers, the same
// with a receiver that renders a second camera from its callback (the cost a mirror adds), and a
// particle emitter of 1000 colliding particles against 50 boxes. Counts heap allocations per frame
// once warm (should be 0).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSystem.h"
#include "support/CountingAllocator.h"

namespace {

// Renders `camera` from inside the about-to-draw callback, as a mirror does.
class NestedRender : public gw::Component, public gw::RenderCallbackReceiver {
  public:
    // camera->render() can bring the render system back to this same object, so the inside flag
    // makes a nested call return at once instead of recursing. A null camera also turns the
    // callback into a no-op, which covers the time before City assigns it.
    void onWillRenderObject() override {
        if (inside || !camera) return;
        inside = true;
        // Inverted culling is switched on for the nested render alone. Left on, it would carry
        // over into whatever the outer pass draws after this callback.
        gw::renderSystem().setInvertCulling(true);
        camera->render();
        gw::renderSystem().setInvertCulling(false);
        inside = false;
    }
    // Not owned: it points at a component in the same scene, set by City right after this
    // component is added.
    gw::Camera* camera = nullptr;
    bool inside = false;
};

struct City {
    gw::Engine engine{1};
    // Points into engine, so it is valid only as long as this City is.
    gw::RenderSystem* system = nullptr;

    explicit City(bool withNested) {
        gw::Scene& scene = engine.startEmptyScene("City");
        auto material = std::make_shared<gw::Material>("Standard");
        // The boxes stand 15 apart in rows of 19. Box 20 lands at x = 15, z = 15, and since 364 =
        // 19 * 19 + 3, the last row holds only three.
        for (int i = 0; i < 364; ++i) {
            gw::Object& o = scene.createObject("Box");
            o.transform().setPosition({float(i % 19) * 15.0f, 0, float(i / 19) * 15.0f});
            o.addComponent<gw::Renderer>(gw::Mesh::primitive(gw::PrimitiveKind::Cube))
                .setSharedMaterial(material);
        }
        scene.createObject("Main Camera").addComponent<gw::Camera>();
        if (withNested) {
            gw::Object& mirror = scene.createObject("Mirror");
            mirror.addComponent<gw::Renderer>(gw::Mesh::primitive(gw::PrimitiveKind::Plane))
                .setSharedMaterial(std::make_shared<gw::Material>("Mirror"));
            gw::Camera& reflection = scene.createObject("Reflection").addComponent<gw::Camera>();
            // Disabled so that it draws only when NestedRender calls render() on it, not as one
            // more camera of the frame.
            reflection.setEnabled(false);
            reflection.setTargetTexture(std::make_shared<gw::RenderTexture>(256, 256, 16));
            mirror.addComponent<NestedRender>().camera = &reflection;
        }
        system = &engine.system<gw::RenderSystem>();
    }
    // Drives the render system directly, frameStart before render, so the rest of the engine's
    // step stays out of the timing.
    void frame() {
        system->frameStart();
        system->render();
    }
};

void renderPass(benchmark::State& state, bool nested) {
    City city(nested);
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        city.frame();
        benchmark::DoNotOptimize(city.system->drawItems().data());
        meter.tick();
    }
    // Read after the loop, so the pass and item counts are those of the last frame.
    state.counters["passes"] = double(city.system->passes().size());
    state.counters["items"] = double(city.system->drawItems().size());
    state.counters["allocs_per_frame"] = meter.perIteration();
}

void renderPass364Renderers(benchmark::State& state) { renderPass(state, false); }
BENCHMARK(renderPass364Renderers)->Unit(benchmark::kMicrosecond);

void renderPass364RenderersWithNestedPass(benchmark::State& state) { renderPass(state, true); }
BENCHMARK(renderPass364RenderersWithNestedPass)->Unit(benchmark::kMicrosecond);

void particles1000Colliding(benchmark::State& state) {
    gw::Engine engine{1};
    gw::Scene& scene = engine.startEmptyScene("Particles");
    for (int i = 0; i < 50; ++i) {
        gw::Object& box = scene.createObject("Box");
        box.transform().setPosition({float(i % 10) * 3.0f - 15.0f, -2, float(i / 10) * 3.0f + 5.0f});
        box.addComponent<gw::BoxCollider>(gw::Vec3{2, 2, 2});
    }
    gw::ParticleSettings s;
    // No emission and a lifetime of 1e9 seconds mean that the single emit(1000) below sets the
    // particle count for the whole run, with no births or deaths to disturb the timing.
    s.emissionRate = 0;
    s.startLifetime = 1e9f;
    s.startSpeed = 0.01f; // slow: the pool stays full, every particle casts every step
    s.coneAngle = 60;
    s.collides = true;
    gw::ParticleSystem& ps = scene.createObject("Emitter").addComponent<gw::ParticleSystem>(s);
    ps.emit(1000);
    gw::bench::AllocationMeter meter(10);
    for (auto _ : state) {
        ps.simulate(1.0f / 60.0f);
        meter.tick();
    }
    state.counters["particles"] = double(ps.particles().size());
    state.counters["allocs_per_step"] = meter.perIteration();
}
BENCHMARK(particles1000Colliding)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
