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

Random& AudioSystem::variety() {
    if (!varietySeeded_) {
        // Apart from the engine's sequence: the same seed must not replay the game's draws here.
        variety_.setSeed(Engine::current().random().seed() ^ 0x9e3779b97f4a7c15ULL);
        varietySeeded_ = true;
    }
    return variety_;
}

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
    // Poses only shape the samples made: a silent run moves its voices on without them (the next frame
    // that mixes hands over every enabled source's pose first).
    if (output_ != AudioOutput::Silent) {
        if (const AudioListener* ears = listener())
            mixer_.setListener(ears->transform().position(), ears->transform().right());
        positions_.clear();
        for (const AudioSource* s : sources_)
            if (s->isActiveAndEnabled()) positions_.push_back({s->id_, s->transform().position()});
        mixer_.setPositions(positions_);
    }

    if (output_ == AudioOutput::Device) return;
    // Real time, so sound goes on while the game is paused.
    pendingFrames_ += static_cast<double>(Engine::current().time().unscaledDeltaTime) * kAudioSampleRate;
    int frames = static_cast<int>(pendingFrames_);
    pendingFrames_ -= frames;
    if (output_ == AudioOutput::Silent) {
        mixer_.advance(frames);
        return;
    }
    while (frames > 0) {
        const int chunk = std::min(frames, kChunkFrames);
        mixer_.render(scratch_.data(), chunk);
        capture_.write(scratch_.data(), chunk);
        frames -= chunk;
    }
}

AudioSystem::PlayObserverId AudioSystem::addPlayObserver(PlayObserver observer) {
    // Added after a running notification, so the vector never moves under the observer being called.
    (notifying_ ? addedObservers_ : observers_).push_back({nextObserver_, std::move(observer)});
    return nextObserver_++;
}

void AudioSystem::removePlayObserver(PlayObserverId id) {
    std::erase_if(addedObservers_, [id](const Observer& o) { return o.id == id; });
    for (Observer& o : observers_)
        if (o.id == id) o.id = 0; // left in place while a notification may be running it
    if (!notifying_) std::erase_if(observers_, [](const Observer& o) { return o.id == 0; });
}

void AudioSystem::notifyPlay(const AudioSource& source, const AudioClip& clip) {
    // An observer may add or remove observers; a sound played from inside one is not reported again.
    if (notifying_) return;
    notifying_ = true;
    for (std::size_t i = 0; i < observers_.size(); ++i)
        if (observers_[i].id != 0) observers_[i].call(source, clip);
    notifying_ = false;
    std::erase_if(observers_, [](const Observer& o) { return o.id == 0; });
    for (Observer& o : addedObservers_)
        observers_.push_back(std::move(o));
    addedObservers_.clear();
}

} // namespace gw
