/*
 * Checks the generated sound clips by measuring their samples, with no stored reference audio. The
 * tests fetch the clips from synth and compare peak, loudness, length and likeness with limits.
 * Stereo clips are first averaged to one channel, so the music can be measured and compared like
 * the others. Further tests ask that repeated calls give equal samples and that looping clips join
 * without a jump.
 */
#include "platform/audio/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace gw {
namespace {

// Mono view of a clip (stereo averaged).
std::vector<float> mono(const AudioClip& clip) {
    std::vector<float> m(static_cast<size_t>(clip.frames()));
    for (int f = 0; f < clip.frames(); ++f) {
        float sum = 0;
        for (int c = 0; c < clip.channels(); ++c)
            sum += clip.sample(f, c);
        m[static_cast<size_t>(f)] = sum / static_cast<float>(clip.channels());
    }
    return m;
}

float rms(const std::vector<float>& s) {
    // Summed in double, so a long clip does not lose its small terms. The input must not be empty,
    // as the mean divides by its size.
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

// Normalised correlation of the first min(len) samples: near 1 for the same waveform at any volume.
float similarity(const std::vector<float>& a, const std::vector<float>& b) {
    const size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < n; ++i)
        ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    // Scale cancels out: for b = 2a this is 2aa / sqrt(aa * 4aa) = 1. The absolute value makes an
    // inverted copy count as the same sound, and silence gives 0 instead of a division by zero.
    // The samples are compared in place, so a delayed copy is not recognised.
    return aa > 0 && bb > 0 ? static_cast<float>(std::fabs(ab) / std::sqrt(aa * bb)) : 0;
}

TEST(SynthTest, EveryClipSoundsFitsFullScaleAndIsShortExceptTheMusic) {
    const auto clips = synth::allClips();
    // Adding a sound to allClips() means changing this sum as well.
    ASSERT_EQ(clips.size(), 8u + synth::kFootstepVariants + 2 + synth::kVoiceLineCount + 1);
    std::set<std::string> names;
    for (const AudioClipPtr& clip : clips) {
        ASSERT_TRUE(clip);
        names.insert(clip->name());
        float peak = 0;
        for (int i = 0; i < clip->frames() * clip->channels(); ++i) {
            ASSERT_TRUE(std::isfinite(clip->data()[i])) << clip->name();
            peak = std::max(peak, std::fabs(clip->data()[i]));
        }
        EXPECT_GT(peak, 0.3f) << clip->name();
        EXPECT_LE(peak, 1.0f) << clip->name();
        // The peak alone would let a single spike in near silence pass; the RMS asks for sound
        // over the clip as a whole.
        EXPECT_GT(rms(mono(*clip)), 0.005f) << clip->name();
        if (clip->name() == "menu_music") {
            EXPECT_EQ(clip->channels(), 2);
            EXPECT_GE(clip->length(), 2.0f);
            EXPECT_LE(clip->length(), 10.0f);
        } else {
            EXPECT_LE(clip->length(), 4.0f) << clip->name();
        }
    }
    EXPECT_EQ(names.size(), clips.size()) << "clip names are unique";
}

TEST(SynthTest, ClipsAreDistinctWaveforms) {
    const auto clips = synth::allClips();
    std::vector<std::vector<float>> waves;
    for (const AudioClipPtr& c : clips)
        waves.push_back(mono(*c));
    // Starting j at i + 1 compares each pair once and no clip with itself.
    for (size_t i = 0; i < waves.size(); ++i)
        for (size_t j = i + 1; j < waves.size(); ++j)
            EXPECT_LT(similarity(waves[i], waves[j]), 0.9f) << clips[i]->name() << " vs " << clips[j]->name();
}

TEST(SynthTest, SameCallSameSamples) {
    const auto a = synth::allClips(), b = synth::allClips();
    for (size_t i = 0; i < a.size(); ++i) {
        // std::equal takes its length from the first range only, so the frame counts have to match
        // before the samples are read.
        ASSERT_EQ(a[i]->frames(), b[i]->frames());
        EXPECT_TRUE(std::equal(a[i]->data(), a[i]->data() + a[i]->frames() * a[i]->channels(), b[i]->data()))
            << a[i]->name();
    }
    // Variant numbers past the end wrap round, so kFootstepVariants + 1 is variant 1 again.
    EXPECT_EQ(synth::footstep(synth::kFootstepVariants + 1)->name(), synth::footstep(1)->name());
}

TEST(SynthTest, LoopingClipsRunFromTheirEndIntoTheirStart) {
    for (const AudioClipPtr& clip : {synth::menuMusic(), synth::alarm()}) {
        for (int c = 0; c < clip->channels(); ++c) {
            std::vector<float> steps;
            for (int f = 0; f + 1 < clip->frames(); ++f)
                steps.push_back(std::fabs(clip->sample(f + 1, c) - clip->sample(f, c)));
            std::sort(steps.begin(), steps.end());
            // The 99th percentile of the steps between neighbouring samples: of 48000 sorted
            // steps, number 47520. Taking it instead of the largest keeps a few sharp jumps in the
            // clip from excusing a click at the seam.
            const float typical = steps[steps.size() * 99 / 100];
            // The step heard when the loop goes from the last frame back to the first, measured
            // for each channel by itself.
            const float seam = std::fabs(clip->sample(0, c) - clip->sample(clip->frames() - 1, c));
            EXPECT_LE(seam, typical) << clip->name() << " channel " << c;
        }
    }
}

} // namespace
} // namespace gw
