#pragma once
// The sound service: two channels on its own object (effects and voice in the foreground, music in
// the background), the master sound flag read from the settings store, and the switches and plays the
// menus, the HUD and the typewriter text use. Reached through SoundManager::Instance(); it survives
// scene loads, so the music and the switches carry over between the menu and the levels.
#include <string_view>

#include "audio/Singleton.h"
#include "common/ProgressKeys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Handle.h"

class SoundManager : public Singleton<SoundManager> {
  public:
    static constexpr const char* kClassName = "SoundManager";
    static constexpr std::string_view SETTINGS_KEY = kSoundsSettingsKey;

    const char* typeName() const override { return kClassName; }

    gw::AudioClipPtr _defaultBGClip;
    bool _soundEnabled = true;
    bool _effectEnabled = true;
    bool _musicEnabled = true;
    gw::Handle<gw::AudioSource> _BGAudioSource;
    gw::Handle<gw::AudioSource> _FGAudioSource;
    float _effectsVolume = 0;
    float _musicVolume = 0;

    // Master flag: both channels follow it.
    bool EnableSounds() const { return _soundEnabled; }
    void EnableSounds(bool value);
    bool MusicEnabled() const { return _musicEnabled; }
    void MusicEnabled(bool value);
    bool EffectsEnabled() const { return _effectEnabled; }
    void EffectsEnabled(bool value);
    // Below 0 becomes 0; the value is kept uncapped, the channel gets it capped to 1.
    void EffectsVolume(float value);
    void MusicVolume(float value);
    const gw::AudioClipPtr& DefaultBGClip() const { return _defaultBGClip; }
    void DefaultBGClip(gw::AudioClipPtr clip) { _defaultBGClip = std::move(clip); }

    bool IsEffectsPlaying() const;
    void Play();
    void PlayBackgroundMusic(const gw::AudioClipPtr& _clip);
    void PlayEffect(const gw::AudioClipPtr& _clip);
    void PlayVocal(const gw::AudioClipPtr& _clip);
    // Plays whatever the master flag says.
    void PlayEffect(const gw::AudioClipPtr& _clip, bool status);
    // Stops the foreground channel, whatever it plays.
    void StopEffect(const gw::AudioClipPtr& _clip);
    void Pause();
    void Resume();
    void PersistSetting();

  protected:
    void awake() override;
};
