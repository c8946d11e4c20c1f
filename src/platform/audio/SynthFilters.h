#pragma once
// The synthesiser's building blocks, shared by its sound recipes (Synth.cpp) and its voice lines
// (SynthVoices.cpp): seeded noise, second-order filters, envelopes and the last touches of a clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace gw::synth {

inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr float kRate = static_cast<float>(kAudioSampleRate);

// Deterministic noise: each clip seeds its own generator.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    float next() { // uniform in [-1, 1]
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Second-order filter (the usual cookbook forms).
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    enum class Kind { LowPass, HighPass, BandPass };

    static Biquad make(Kind kind, float frequency, float q) {
        Biquad f;
        f.tune(kind, frequency, q);
        return f;
    }
    void tune(Kind kind, float frequency, float q) {
        const double w = kTwoPi * std::min(frequency, 0.45f * kRate) / kRate;
        const double alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        double n0, n1, n2;
        switch (kind) {
        case Kind::LowPass:
            n0 = (1 - c) / 2, n1 = 1 - c, n2 = (1 - c) / 2;
            break;
        case Kind::HighPass:
            n0 = (1 + c) / 2, n1 = -(1 + c), n2 = (1 + c) / 2;
            break;
        default:
            n0 = alpha, n1 = 0, n2 = -alpha;
            break;
        }
        b0 = static_cast<float>(n0 / a0), b1 = static_cast<float>(n1 / a0), b2 = static_cast<float>(n2 / a0);
        a1 = static_cast<float>(-2 * c / a0), a2 = static_cast<float>((1 - alpha) / a0);
    }
    float operator()(float x) { // transposed direct form II
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};
using Kind = Biquad::Kind;

inline std::vector<float> samples(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kRate));
}
inline float timeOf(size_t n) { return static_cast<float>(n) / kRate; }
inline float decay(float t, float tau) { return t < 0 ? 0 : std::exp(-t / tau); }

inline void normalize(std::vector<float>& s, float peak) {
    float max = 0;
    for (float v : s)
        max = std::max(max, std::fabs(v));
    if (max > 0)
        for (float& v : s)
            v *= peak / max;
}

// Short fades so a clip neither starts nor ends with a jump.
inline void fadeEdges(std::vector<float>& s, float inSeconds, float outSeconds) {
    const size_t in = std::min(s.size(), static_cast<size_t>(inSeconds * kRate));
    const size_t out = std::min(s.size(), static_cast<size_t>(outSeconds * kRate));
    for (size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

inline AudioClipPtr finish(const char* name, std::vector<float> s, float peak, float fadeIn = 0.001f,
                           float fadeOut = 0.01f) {
    normalize(s, peak);
    fadeEdges(s, fadeIn, fadeOut);
    return AudioClip::create(name, 1, std::move(s));
}

// A sine whose frequency glides exponentially from `from` to `to` with time constant `tau`.
struct Glide {
    double phase = 0;
    float operator()(float t, float from, float to, float tau) {
        const float f = to + (from - to) * std::exp(-t / tau);
        phase += kTwoPi * f / kRate;
        return static_cast<float>(std::sin(phase));
    }
};

inline float midiToHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A clip read from the clip cache (useClipCache) by its place in allClips(); null when none was read.
AudioClipPtr cachedClip(std::size_t index);
// Places in allClips() of the clips made one by one.
inline constexpr std::size_t kFirstFootstepClip = 8;
inline constexpr std::size_t kFirstVoiceLineClip = 14;

} // namespace gw::synth
