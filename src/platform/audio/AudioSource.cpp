/*
 * Forwards calls to the mixer source id_ while system_ is set, from waking until leave. Outside
 * that span the clip and settings are only stored here, for addSource to hand over, and play
 * requests are dropped.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Trace.h"

namespace gw {

AudioSource::~AudioSource() { leave(); }

void AudioSource::awake() { engine().system<AudioSystem>().addSource(*this); }

void AudioSource::onEnable() {
    if (!system_) return;
    // The position goes first because enabling may restart the clip, which should not begin at a
    // stale place.
    system_->mixer().setPosition(id_, transform().position());
    system_->mixer().setEnabled(id_, true);
}

void AudioSource::onDisable() {
    if (system_) system_->mixer().setEnabled(id_, false);
}

void AudioSource::onDestroy() { leave(); }

// Reached from both onDestroy and the destructor; removeSource nulls system_, so the second call
// does nothing.
void AudioSource::leave() {
    if (system_) system_->removeSource(*this);
}

// Stores what comes back, not what was asked: a pitch of 5 reads back as 3.
void AudioSource::apply(AudioSourceSettings settings) {
    settings_ =
        system_ ? system_->mixer().setSettings(id_, settings, name()) : settings.sanitized(settings_, name());
}

void AudioSource::setClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    if (system_) system_->mixer().setClip(id_, clip_);
}

void AudioSource::setSettings(const AudioSourceSettings& settings) { apply(settings); }

void AudioSource::play() {
    if (!system_) return;
    system_->mixer().play(id_);
    if (clip_) reportPlay(*clip_);
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!system_ || !clip) return;
    system_->mixer().playOneShot(id_, clip, volumeScale);
    reportPlay(*clip);
}

// Callers must have checked system_, which the last line dereferences.
void AudioSource::reportPlay(const AudioClip& clip) {
    if (!isActiveAndEnabled()) return;
    if (Trace::on()) {
        // Indexed by the group's enum value, so the names must keep the enum's order.
        static constexpr std::string_view kGroups[kAudioGroupCount] = {"music", "effects", "voices"};
        Trace::event("sound played", {{"clip", clip.name()},
                                      {"channel", kGroups[static_cast<int>(group())]},
                                      {"source", object().name()}});
    }
    system_->notifyPlay(*this, clip);
}

void AudioSource::stop() {
    if (system_) system_->mixer().stop(id_);
}

void AudioSource::pause() {
    if (system_) system_->mixer().pause(id_);
}

void AudioSource::unPause() {
    if (system_) system_->mixer().unPause(id_);
}

bool AudioSource::isPlaying() const { return system_ && system_->mixer().isPlaying(id_); }

float AudioSource::time() const { return system_ ? system_->mixer().time(id_) : 0.0f; }

} // namespace gw
