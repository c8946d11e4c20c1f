// Cost of advancing animation state machines the way a level's soldiers drive them: 100 controllers
// sharing one graph, each step setting "AnimState" and now and then the "Attack" trigger, with
// looping footstep events. Also counts heap allocations per step (should be 0).
#include "platform/anim/AnimationStateMachine.h"

#include <benchmark/benchmark.h>

#include "platform/anim/CharacterAnimator.h"
#include "platform/core/DataFolder.h"

#include <vector>

#include "support/CountingAllocator.h"

namespace {

std::shared_ptr<const gw::AnimationGraph> soldierGraph() {
    using C = gw::AnimationCondition;
    gw::AnimationControllerDefinition d;
    d.parameters = {{"AnimState", gw::AnimationParameterType::Int},
                    {"Attack", gw::AnimationParameterType::Trigger}};
    d.states = {
        {.name = "Idle", .length = 2, .loop = true},
        {.name = "Walk", .length = 1, .loop = true, .events = {{0.25f, "FootStep"}, {0.75f, "FootStep"}}},
        {.name = "Run", .length = 0.6f, .loop = true, .events = {{0.5f, "FootStep"}}},
        {.name = "Attack", .length = 0.7f, .events = {{0.5f, "Fire"}}}};
    d.transitions = {{.to = "Idle", .conditions = {C::intEquals("AnimState", 0)}},
                     {.to = "Walk", .conditions = {C::intEquals("AnimState", 1)}},
                     {.to = "Run", .conditions = {C::intEquals("AnimState", 2)}},
                     {.to = "Attack", .conditions = {C::trigger("Attack")}, .canTransitionToSelf = true}};
    return gw::AnimationGraph::build(d);
}

void advance100Controllers(benchmark::State& state) {
    const auto graph = soldierGraph();
    std::vector<gw::AnimationStateMachine> machines(100);
    for (auto& m : machines)
        m.setGraph(graph);
    long events = 0;
    const gw::AnimationStateMachine::EventCallback onEvent = [&events](const std::string&) { ++events; };
    long step = 0;
    gw::bench::AllocationMeter meter(1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < machines.size(); ++i) {
            auto& m = machines[i];
            m.setInteger("AnimState", int((step / 30 + i) % 3));
            if ((step + long(i)) % 120 == 0) m.setTrigger("Attack");
            m.advance(1.0f / 60, onEvent);
        }
        ++step;
        meter.tick();
    }
    state.counters["allocs_per_step"] = meter.perIteration();
    state.counters["events"] = double(events);
}
BENCHMARK(advance100Controllers)->Unit(benchmark::kMicrosecond);

// The CPU half of skinning a screenful of people: 30 soldiers' poses a frame (clip sampling, a
// cross-fade going on in a third of them, the aim bend, bone and skinning matrices). The GPU half is in
// the window benchmark's frame.
void pose30Characters(benchmark::State& state) {
    const auto model = gw::loadModel(gw::assetPath("characters/soldier_guard.gltf"), {false});
    if (!model) {
        state.SkipWithError("no soldier model");
        return;
    }
    auto clips = std::make_shared<gw::CharacterClipSet>();
    clips->states = {
        {"Idle", "idle", true, 0.2f}, {"Walk", "walk", true, 0.2f, 1.45f}, {"Aim", "aim", true, 0.15f}};
    std::vector<gw::CharacterAnimator> animators(30, gw::CharacterAnimator(clips));
    std::vector<gw::Mat4> skinning(model->bones.size()), bones(model->bones.size());
    const char* states[] = {"Idle", "Walk", "Aim"};
    long step = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < animators.size(); ++i) {
            gw::CharacterCues cues{states[(std::size_t(step / 20) + i) % 3], float(step % 20) / 60, 1.6f};
            cues.aiming = cues.state == std::string_view("Aim");
            cues.aimPitch = 5;
            animators[i].evaluate(*model, cues, 1.0f / 60, skinning, bones);
        }
        benchmark::DoNotOptimize(skinning.data());
        ++step;
    }
}
BENCHMARK(pose30Characters)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
