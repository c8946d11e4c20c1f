#pragma once
// The sound device: 48 kHz stereo float, its callback thread pulling from the audio system's mixer.
// When the default driver opens no device, SDL's dummy driver (real-time callbacks, no sound) takes
// over, so the same mixing runs everywhere; with no driver at all the game runs silent, the audio
// system still rendering into its capture.
#include <SDL.h>

#include <string>

namespace gw {
class AudioSystem;
}

namespace gw::gl {

class AudioDevice {
  public:
    static constexpr int kSampleRate = 48000;

    AudioDevice() = default;
    ~AudioDevice() { close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens a device and starts it; the audio system switches to device output. False (and the audio
    // system left as it is) when no driver gives one.
    bool open(AudioSystem& audio);
    void close();
    bool isOpen() const { return device_ != 0; }
    // The driver in use ("pulseaudio", "dummy", ...); empty when closed.
    const std::string& driver() const { return driver_; }

  private:
    bool openWithCurrentDriver();
    bool tryDriver(const char* name); ///< null: whatever the environment names
    static void callback(void* self, Uint8* stream, int bytes);

    AudioSystem* audio_ = nullptr;
    SDL_AudioDeviceID device_ = 0;
    std::string driver_;
    bool ownsSubsystem_ = false;
};

} // namespace gw::gl
