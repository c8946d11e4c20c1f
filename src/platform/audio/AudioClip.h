#pragma once
// A sound in memory: float PCM at the mixer's rate, mono or interleaved stereo. Clips are immutable
// once made and shared (the audio thread may still be reading one the game has let go of).
#include <memory>
#include <string>
#include <vector>

namespace gw {

inline constexpr int kAudioSampleRate = 48000;

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    // `samples` interleaved, `channels` 1 or 2. Returns null with an error line when the data cannot be
    // a clip (bad channel count, no frames, a sample count that does not divide into frames).
    // Non-finite samples become 0 with a warning line.
    static AudioClipPtr create(std::string name, int channels, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frames() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / kAudioSampleRate; } // seconds
    // Interleaved samples, frames() * channels() of them.
    const float* data() const { return samples_.data(); }
    float sample(int frame, int channel) const { return samples_[frame * channels_ + channel]; }

  private:
    AudioClip(std::string name, int channels, std::vector<float> samples);

    std::string name_;
    int channels_;
    int frames_;
    std::vector<float> samples_;
};

} // namespace gw
