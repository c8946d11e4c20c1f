#pragma once
// A sound in memory: float PCM at the mixer's rate, mono or interleaved stereo. Clips are immutable
// once made and shared (the audio thread may still be reading one the game has let go of).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace gw {

inline constexpr int kAudioSampleRate = 48000;

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    // `samples` interleaved, `channels` 1 or 2. Returns null with an error line when the data cannot be
    // a clip (bad channel count, no frames, a sample count that does not divide into frames).
    // Non-finite samples become 0 with a warning line.
    static AudioClipPtr create(std::string name, int channels, std::vector<float> samples);
    // A clip whose samples stay where they are (a mapped file): `count` finite samples at `samples`,
    // which `keeper` holds alive for as long as the clip is. Null with an error line as for create().
    static AudioClipPtr view(std::string name, int channels, const float* samples, std::size_t count,
                             std::shared_ptr<const void> keeper);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frames() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / kAudioSampleRate; } // seconds
    // Interleaved samples, frames() * channels() of them.
    const float* data() const { return data_; }
    float sample(int frame, int channel) const { return data_[frame * channels_ + channel]; }

  private:
    AudioClip(std::string name, int channels, std::vector<float> samples);
    AudioClip(std::string name, int channels, const float* samples, std::size_t count,
              std::shared_ptr<const void> keeper);
    // An error line and false when `count` samples cannot make whole frames of `channels`.
    static bool makesFrames(const std::string& name, int channels, std::size_t count);

    std::string name_;
    int channels_;
    int frames_;
    std::vector<float> samples_; // empty for a view
    std::shared_ptr<const void> keeper_;
    const float* data_;
};

} // namespace gw
