/*
 * Forwards each request to the sound manager, taking the clips from the clip source. The instances
 * are looked up anew at every call, so nothing is kept here between calls.
 */
#include "frontend/MenuSound.h"

#include "audio/AudioClipsSource.h"
#include "audio/SoundManager.h"

void playClick() { SoundManager::Instance()->PlayEffect(AudioClipsSource::Instance->GenericButtonClip); }

void playMenuMusic() {
    SoundManager::Instance()->PlayBackgroundMusic(AudioClipsSource::Instance->MainMenuClip);
}

void setEffectsEnabled(bool enabled) { SoundManager::Instance()->EffectsEnabled(enabled); }

void setMusicEnabled(bool enabled) { SoundManager::Instance()->MusicEnabled(enabled); }

bool soundServiceAvailable() { return static_cast<bool>(SoundManager::Instance()); }
