// Cost of mixing: 32 looping voices (a mix of mono 3D, mono 2D and stereo music) rendered in
// 10 ms blocks (480 frames), the way the device thread pulls them, and the same voices moved on without
// mixing, as a headless run does; building the whole clip set, and reading it from the clip cache.
#include "platform/audio/ClipFile.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/Synth.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// The first call makes the clips; the process keeps them, so it runs first and once.
void synthesiseEveryClip(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::synth::allClips());
}
BENCHMARK(synthesiseEveryClip)->Unit(benchmark::kMillisecond)->Iterations(1);

void add32Voices(gw::Mixer& mixer) {
    const auto clips = gw::synth::allClips();
    mixer.setListener({0, 0, 0}, {1, 0, 0});
    for (int i = 0; i < 32; ++i) {
        gw::AudioSourceSettings s;
        s.loop = true;
        s.spatialBlend = i % 3 == 0 ? 0.0f : 1.0f;
        s.pitch = 0.94f + 0.002f * static_cast<float>(i); // off-grid positions: interpolation on every frame
        s.rollOff = gw::AudioRollOff::Linear;
        s.maxDistance = 40;
        const gw::MixerSourceId id = mixer.addSource(s);
        mixer.setClip(id, clips[static_cast<size_t>(i) % clips.size()]);
        mixer.setPosition(id, {static_cast<float>(i % 8) - 4, 0, static_cast<float>(i) * 0.5f});
        mixer.play(id);
    }
}

void mix32VoicesPer10ms(benchmark::State& state) {
    gw::Mixer mixer;
    add32Voices(mixer);
    std::vector<float> out(2 * 480);
    for (auto _ : state) {
        mixer.render(out.data(), 480);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.soundingVoiceCount();
}
BENCHMARK(mix32VoicesPer10ms)->Unit(benchmark::kMicrosecond);

void advance32VoicesPer10ms(benchmark::State& state) {
    gw::Mixer mixer;
    add32Voices(mixer);
    for (auto _ : state)
        mixer.advance(480);
    state.counters["voices"] = mixer.soundingVoiceCount();
}
BENCHMARK(advance32VoicesPer10ms)->Unit(benchmark::kMicrosecond);

void readEveryClipFromTheCache(benchmark::State& state) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "gw-audio-bench-clips.cache";
    gw::writeClipFile(file, 1, gw::synth::allClips());
    for (auto _ : state)
        benchmark::DoNotOptimize(gw::readClipFile(file, 1));
    std::filesystem::remove(file);
}
BENCHMARK(readEveryClipFromTheCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
