/*
 * Plays music and effects on two channels that are created as child objects the first time they
 * are needed. Each play call makes sure its channel exists, hands it clip, volume and loop through
 * setAudioPref, and then starts or resumes it. The static flags gate the plays; switching music
 * off pauses the channel, so switching it on again can resume from the held position.
 */
#include "audio/AudioManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"

namespace {

// A channel whose play position is 0 starts from the beginning; one held part-way (paused) goes on
// from there, so the music toggle and PlaySingleBg resume the music instead of restarting it.
void playFromPosition(gw::AudioSource& channel) {
    if (channel.time() == 0)
        channel.play();
    else
        channel.unPause();
}

} // namespace

AudioManager::AudioManager() {
    exposeCall("StopSingle", &AudioManager::StopSingle);
    exposeCall("StopSFx", &AudioManager::StopSFx);
    exposeCall("ResumeBgSound", &AudioManager::ResumeBgSound);
}

void AudioManager::awake() {
    // Instance is this class's own static and hides the one inherited from AudioClipsSource. The
    // base awake is not called, so waking a player does not register it as the clip catalogue.
    if (Instance) {
        engine().destroy(object());
        return;
    }
    Instance = this;
    engine().keepAcrossLoads(object());
}

// The channel's owner object takes the clip's name. With a null clip the old name stays, but the
// clip is still replaced by null.
void AudioManager::setAudioPref(gw::AudioSource& source, const gw::AudioClipPtr& clip, bool loop,
                                float volume) {
    if (clip) source.object().setName(clip->name());
    source.setPlayOnEnable(true);
    source.setLoop(loop);
    source.setVolume(volume);
    source.setClip(clip);
}

gw::Handle<gw::AudioSource> AudioManager::CheckNullAudioSource(gw::Handle<gw::AudioSource> audio, bool is3D) {
    if (audio) return audio;
    gw::Object& holder = engine().createObject("Audio Source", &transform());
    gw::AudioSource& channel = holder.addComponent<gw::AudioSource>();
    channel.setSpatialBlend(is3D ? 1.0f : 0.0f);
    return &channel;
}

void AudioManager::PlaySingleBg(const gw::AudioClipPtr& clip, float v, bool loop) {
    SoundSource = CheckNullAudioSource(SoundSource, false);
    gw::AudioSource& music = *SoundSource;
    music.setGroup(gw::AudioGroup::Music);
    // With music off the clip is prepared without being started here; MusicToggling starts this
    // same channel later.
    if (!IsMusicOn) {
        setAudioPref(music, clip, true, v); // set up to loop once music is switched on
        return;
    }
    setAudioPref(music, clip, loop, v);
    playFromPosition(music);
}

void AudioManager::PlaySingleSfx(const gw::AudioClipPtr& clip, float v) {
    SfxSource = CheckNullAudioSource(SfxSource, false);
    gw::AudioSource& effects = *SfxSource;
    if (!IsSoundOn) {
        setAudioPref(effects, clip, true, v);
        return;
    }
    setAudioPref(effects, clip, false, v);
    // A channel that is still playing is not started again, although it has already been given the
    // new clip, volume and loop setting.
    if (!effects.isPlaying()) playFromPosition(effects);
}

void AudioManager::PlayOnShot(const gw::AudioClipPtr& clip, float v, gw::Handle<gw::AudioSource> source) {
    if (!IsSoundOn) return;
    gw::AudioSource& channel = *CheckNullAudioSource(source, false);
    setAudioPref(channel, clip, false, v);
    if (!channel.isPlaying()) playFromPosition(channel);
}

void AudioManager::StopSingle() {
    if (SoundSource && SoundSource->isPlaying()) SoundSource->pause();
}

void AudioManager::StopSFx() {
    if (SfxSource) SfxSource->stop();
}

void AudioManager::StopExtraSFx(gw::Handle<gw::AudioSource> source) {
    if (source) source->stop();
}

void AudioManager::ResumeBgSound() {
    // The sound flag decides here, not the music flag.
    if (IsSoundOn && SoundSource && !SoundSource->isPlaying()) playFromPosition(*SoundSource);
}

void AudioManager::setFace(gw::Button& button, const std::string& sprite) {
    gw::require(button.object().getComponent<gw::Image>()).setSprite(sprite);
}

// Changes only the flag and the button's face. Effects already playing are not stopped; the flag
// takes effect when the next play call tests it.
void AudioManager::SoundToggling(gw::Handle<gw::Button> button) {
    IsSoundOn = !IsSoundOn;
    setFace(*button, IsSoundOn ? SoundBtnEnabledImage : SoundBtnDisabledImage);
}

void AudioManager::MusicToggling(gw::Handle<gw::Button> button) {
    if (IsMusicOn) {
        IsMusicOn = false;
        StopSingle();
        setFace(*button, MusicBtnDisabledImage);
    } else {
        IsMusicOn = true;
        // The channel is empty if no music was ever requested; then only the flag and the face
        // change.
        if (SoundSource && !SoundSource->isPlaying()) playFromPosition(*SoundSource);
        setFace(*button, MusicBtnEnabledImage);
    }
}
