#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

#include <algorithm>

namespace gw {
namespace {
constexpr int kChunkFrames = 1024;
}

AudioSystem::AudioSystem() : scratch_(2 * kChunkFrames) {}

void AudioSystem::setOutput(AudioOutput output) {
    output_ = output;
    pendingFrames_ = 0;
}

void AudioSystem::addSource(AudioSource& source) {
    if (source.system_) return;
    source.id_ = mixer_.addSource(source.settings_);
    if (!source.id_) return; // the mixer logged why; the source stays silent
    source.system_ = this;
    mixer_.setClip(source.id_, source.clip_);
    mixer_.setEnabled(source.id_, false); // onEnable turns it on
    sources_.push_back(&source);
}

void AudioSystem::removeSource(AudioSource& source) {
    mixer_.removeSource(source.id_);
    source.id_ = {};
    source.system_ = nullptr;
    auto it = std::find(sources_.begin(), sources_.end(), &source);
    if (it != sources_.end()) {
        *it = sources_.back();
        sources_.pop_back();
    }
}

void AudioSystem::addListener(AudioListener& listener) {
    if (listener.system_) return;
    listener.system_ = this;
    listeners_.push_back(&listener);
    if (listeners_.size() > 1)
        Log::warning(std::to_string(listeners_.size()) + " audio listeners are enabled; sound is heard at '" +
                     listeners_.front()->name() + "'");
}

void AudioSystem::removeListener(AudioListener& listener) {
    listener.system_ = nullptr;
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::afterLateUpdate(float /*dt*/) {
    if (const AudioListener* ears = listener())
        mixer_.setListener(ears->transform().position(), ears->transform().right());
    for (const AudioSource* s : sources_)
        if (s->isActiveAndEnabled()) mixer_.setPosition(s->id_, s->transform().position());

    if (output_ != AudioOutput::Capture) return;
    // Real time, so sound goes on while the game is paused.
    pendingFrames_ += static_cast<double>(Engine::current().time().unscaledDeltaTime) * kAudioSampleRate;
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    while (frames > 0) {
        const int chunk = std::min(frames, kChunkFrames);
        mixer_.render(scratch_.data(), chunk);
        capture_.write(scratch_.data(), chunk);
        frames -= chunk;
    }
}

} // namespace gw
