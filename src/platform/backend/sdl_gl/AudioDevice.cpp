/*
 * Connects the engine's mixer to an SDL audio device. Opening tries the default driver, then the
 * dummy one; once unpaused, SDL calls back from its own thread for samples, until close stops it
 * and returns the audio system to capture.
 */
#include "platform/backend/sdl_gl/AudioDevice.h"

#include <cstring>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"

namespace gw::gl {

bool AudioDevice::openWithCurrentDriver() {
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: the mixer renders exactly this format.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return device_ != 0;
}

bool AudioDevice::tryDriver(const char* name) {
    // The driver is chosen when the subsystem starts, from the environment.
    if (name) SDL_setenv("SDL_AUDIODRIVER", name, 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (openWithCurrentDriver()) {
        // Set on success alone: a failed attempt shuts the subsystem down itself, which also lets
        // the next attempt pick another driver.
        ownsSubsystem_ = true;
        driver_ = SDL_GetCurrentAudioDriver();
        return true;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool AudioDevice::open(AudioSystem& audio) {
    close();
    // Must be set before the device exists, because the callback reads it. The device starts
    // paused, so the output mode is also switched before rendering begins.
    audio_ = &audio;
    if (!tryDriver(nullptr)) {
        Log::warning(std::string("sound: no device from the default driver (") + SDL_GetError() +
                     "); using the silent dummy driver");
        if (!tryDriver("dummy")) {
            Log::warning(std::string("sound: no audio driver works (") + SDL_GetError() +
                         "); the game runs silent");
            audio_ = nullptr;
            return false;
        }
    }
    audio.setOutput(AudioOutput::Device);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioDevice::close() {
    if (device_) {
        // Has to come before audio_ is cleared, as a running callback may still be using the
        // mixer.
        SDL_CloseAudioDevice(device_); // waits for a callback in progress
        device_ = 0;
        if (audio_) audio_->setOutput(AudioOutput::Capture);
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsSubsystem_ = false;
    audio_ = nullptr;
    driver_.clear();
}

void AudioDevice::callback(void* self, Uint8* stream, int bytes) {
    auto* device = static_cast<AudioDevice*>(self);
    // A stereo float frame takes 8 bytes, so 8192 bytes are 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    float* out = reinterpret_cast<float*>(stream);
    if (device->audio_)
        device->audio_->mixer().render(out, frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

} // namespace gw::gl
