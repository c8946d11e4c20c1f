/*
 * Builds clips in two ways that meet in data_: create moves the samples into the clip and points
 * data_ at its own vector, while view points it at outside memory and holds keeper_ to keep that
 * alive. Both call makesFrames before constructing, because the constructors divide by the channel
 * count unchecked.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <cmath>

namespace gw {

// Members are initialised in the order the class declares them: frames_ takes the parameter's size
// before samples_ moves it away, and data_ takes its pointer after that move.
AudioClip::AudioClip(std::string name, int channels, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), frames_(static_cast<int>(samples.size()) / channels),
      samples_(std::move(samples)), data_(samples_.data()) {}

AudioClip::AudioClip(std::string name, int channels, const float* samples, std::size_t count,
                     std::shared_ptr<const void> keeper)
    : name_(std::move(name)), channels_(channels), frames_(static_cast<int>(count) / channels),
      keeper_(std::move(keeper)), data_(samples) {}

bool AudioClip::makesFrames(const std::string& name, int channels, std::size_t count) {
    if (channels != 1 && channels != 2) {
        Log::error("AudioClip '" + name + "': channel count " + std::to_string(channels) + " is not 1 or 2");
        return false;
    }
    // Zero needs its own test, since 0 % 2 is 0 and would pass; 5 stereo samples leave a remainder
    // of 1.
    if (count == 0 || count % static_cast<size_t>(channels) != 0) {
        Log::error("AudioClip '" + name + "': " + std::to_string(count) +
                   " samples do not make whole frames of " + std::to_string(channels) + " channel(s)");
        return false;
    }
    return true;
}

AudioClipPtr AudioClip::view(std::string name, int channels, const float* samples, std::size_t count,
                             std::shared_ptr<const void> keeper) {
    if (!makesFrames(name, channels, count)) return nullptr;
    return AudioClipPtr(new AudioClip(std::move(name), channels, samples, count, std::move(keeper)));
}

AudioClipPtr AudioClip::create(std::string name, int channels, std::vector<float> samples) {
    if (!makesFrames(name, channels, samples.size())) return nullptr;
    int bad = 0;
    for (float& s : samples) {
        if (!std::isfinite(s)) {
            s = 0;
            ++bad;
        }
    }
    if (bad > 0)
        Log::warning("AudioClip '" + name + "': " + std::to_string(bad) + " non-finite samples set to 0");
    return AudioClipPtr(new AudioClip(std::move(name), channels, std::move(samples)));
}

} // namespace gw
