#pragma once
// A self-contained player on the clip catalogue: a music channel and an effects channel of its own,
// process-wide sound and music flags (independent of the sound service's), and two toggles that swap
// a button's face. The first to wake is registered for the whole run; later ones remove themselves.
#include <string>

#include "audio/AudioClipsSource.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Handle.h"
#include "platform/ui/Button.h"

class AudioManager : public AudioClipsSource {
  public:
    const char* typeName() const override { return "AudioManager"; }

    // Sprite names of the toggle buttons' faces.
    std::string SoundBtnEnabledImage;
    std::string SoundBtnDisabledImage;
    std::string MusicBtnEnabledImage;
    std::string MusicBtnDisabledImage;
    gw::Handle<gw::AudioSource> SfxSource;   // effects; none until first needed
    gw::Handle<gw::AudioSource> SoundSource; // music; none until first needed

    static inline gw::Handle<AudioManager> Instance;
    // For the process; never stored.
    static inline bool IsSoundOn = true;
    static inline bool IsMusicOn = true;

    AudioManager();

    void PlaySingleBg(const gw::AudioClipPtr& clip, float v, bool loop);
    void PlaySingleSfx(const gw::AudioClipPtr& clip, float v);
    // On `source`, or on a new channel (not kept) when it is empty.
    void PlayOnShot(const gw::AudioClipPtr& clip, float v, gw::Handle<gw::AudioSource> source);
    // Pauses the music where it is.
    void StopSingle();
    void StopSFx();
    void StopExtraSFx(gw::Handle<gw::AudioSource> source);
    void ResumeBgSound();
    void SoundToggling(gw::Handle<gw::Button> button);
    void MusicToggling(gw::Handle<gw::Button> button);

  protected:
    void awake() override;

  private:
    void setAudioPref(gw::AudioSource& source, const gw::AudioClipPtr& clip, bool loop, float volume);
    gw::Handle<gw::AudioSource> CheckNullAudioSource(gw::Handle<gw::AudioSource> audio, bool is3D);
    void setFace(gw::Button& button, const std::string& sprite);
};
