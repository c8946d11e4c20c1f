#pragma once
// A sound emitter on a scene object: one mixer source whose position follows the object. Settings
// may be set at any time; they reach the mixer once the component has woken. A source that is not
// active and enabled is silent and ignores play requests.
#include "platform/audio/Mixer.h"
#include "platform/core/Component.h"

namespace gw {

class AudioSystem;

class AudioSource : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;
    const char* typeName() const override { return "AudioSource"; }

    // The clip play() starts; a clip already sounding keeps playing until it ends or is stopped.
    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr clip);

    const AudioSourceSettings& settings() const { return settings_; }
    // Out-of-range values are clamped (see AudioSourceSettings::sanitized).
    void setSettings(const AudioSourceSettings& settings);
    bool loop() const { return settings_.loop; }
    void setLoop(bool loop) { set(&AudioSourceSettings::loop, loop); }
    float volume() const { return settings_.volume; }
    void setVolume(float volume) { set(&AudioSourceSettings::volume, volume); } ///< clamped to [0, 1]
    float pitch() const { return settings_.pitch; }
    void setPitch(float pitch) { set(&AudioSourceSettings::pitch, pitch); } ///< clamped to [0, 3]
    float spatialBlend() const { return settings_.spatialBlend; }
    void setSpatialBlend(float blend) {
        set(&AudioSourceSettings::spatialBlend, blend);
    } ///< clamped to [0, 1]
    float dopplerLevel() const { return settings_.dopplerLevel; }
    void setDopplerLevel(float level) { set(&AudioSourceSettings::dopplerLevel, level); }
    float minDistance() const { return settings_.minDistance; }
    void setMinDistance(float metres) { set(&AudioSourceSettings::minDistance, metres); }
    float maxDistance() const { return settings_.maxDistance; }
    void setMaxDistance(float metres) { set(&AudioSourceSettings::maxDistance, metres); }
    AudioRollOff rollOff() const { return settings_.rollOff; }
    void setRollOff(AudioRollOff rollOff) { set(&AudioSourceSettings::rollOff, rollOff); }
    bool bypassEffects() const { return settings_.bypassEffects; }
    void setBypassEffects(bool bypass) { set(&AudioSourceSettings::bypassEffects, bypass); }
    bool bypassListenerEffects() const { return settings_.bypassListenerEffects; }
    void setBypassListenerEffects(bool bypass) { set(&AudioSourceSettings::bypassListenerEffects, bypass); }
    bool bypassReverbZones() const { return settings_.bypassReverbZones; }
    void setBypassReverbZones(bool bypass) { set(&AudioSourceSettings::bypassReverbZones, bypass); }
    bool playOnEnable() const { return settings_.playOnEnable; }
    void setPlayOnEnable(bool play) {
        set(&AudioSourceSettings::playOnEnable, play);
    } ///< enabling the source then restarts the current clip
    AudioGroup group() const { return settings_.group; }
    void setGroup(AudioGroup group) { set(&AudioSourceSettings::group, group); }

    void play();
    // Sounds `clip` once, overlapping whatever plays; the current clip is left alone.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1);
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const;
    float time() const; ///< seconds into the current clip's play; kept while paused

    MixerSourceId mixerId() const { return id_; }

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class AudioSystem;
    void apply(AudioSourceSettings settings);
    template <class T> void set(T AudioSourceSettings::*field, T value) {
        AudioSourceSettings s = settings_;
        s.*field = value;
        apply(s);
    }
    void leave();
    // A play request with `clip`: traced ("sound played") and told to the play observers, when the
    // source is active and enabled.
    void reportPlay(const AudioClip& clip);

    AudioSystem* system_ = nullptr; // set while registered
    MixerSourceId id_;
    AudioClipPtr clip_;
    AudioSourceSettings settings_;
};

} // namespace gw
