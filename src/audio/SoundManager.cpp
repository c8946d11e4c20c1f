/*
 * Plays music, effects and voice through two channels that awake adds to the service's own object.
 * The switches and volumes write straight to those channels, so awake must have run before they
 * are used. Most plays test the master flag first and do nothing when it is off. The flag is read
 * from the settings store on waking and written back only by PersistSetting.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/store/SettingsSystem.h"

namespace {

// "True" or "False" whatever the letter case and surrounding blanks; anything else is no answer.
bool parseFlag(std::string_view text, bool& out) {
    // Characters go through unsigned char because std::isspace and std::tolower are undefined for
    // negative values, which a plain char may hold.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!text.empty() && blank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && blank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    const auto equalsIgnoringCase = [text](std::string_view word) {
        // This form of std::equal also compares lengths, so a mere prefix such as "Tru" does not
        // match, while " tRUE " does once its blanks are trimmed.
        return std::equal(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    };
    if (equalsIgnoringCase(kSoundOnText)) {
        out = true;
        return true;
    }
    if (equalsIgnoringCase(kSoundOffText)) {
        out = false;
        return true;
    }
    // The output is left untouched here, which is what lets awake keep its flag when the stored
    // text is unusable.
    return false;
}

gw::AudioSource& addChannel(gw::Object& object, gw::AudioGroup group) {
    gw::AudioSource& channel = object.addComponent<gw::AudioSource>();
    channel.setGroup(group);
    channel.setPlayOnEnable(true);
    return channel;
}

} // namespace

void SoundManager::awake() {
    // The mixer knows a channel by its owner's name only; the two are told apart by their handles
    // (foreground, then background) and by their groups.
    _FGAudioSource = &addChannel(object(), gw::AudioGroup::Effects);
    _BGAudioSource = &addChannel(object(), gw::AudioGroup::Music);
    // The current flag supplies the default text, so an empty store leaves the flag as it was.
    // Only the flag is set from the stored text; the channels themselves are not switched here.
    const std::string stored =
        gw::settings().getText(SETTINGS_KEY, _soundEnabled ? kSoundOnText : kSoundOffText);
    parseFlag(stored, _soundEnabled); // anything else leaves the flag as it was
}

void SoundManager::EnableSounds(bool value) {
    _soundEnabled = value;
    _FGAudioSource->setEnabled(value);
    _BGAudioSource->setEnabled(value);
}

void SoundManager::MusicEnabled(bool value) {
    _musicEnabled = value;
    _BGAudioSource->setEnabled(value);
}

void SoundManager::EffectsEnabled(bool value) {
    _effectEnabled = value;
    _FGAudioSource->setEnabled(value);
}

void SoundManager::EffectsVolume(float value) {
    // For example, 1.5 is remembered as 1.5 while the channel gets 1; -0.2 becomes 0 in both
    // places.
    _effectsVolume = std::max(value, 0.0f);
    _FGAudioSource->setVolume(std::min(_effectsVolume, 1.0f));
}

void SoundManager::MusicVolume(float value) {
    _musicVolume = std::max(value, 0.0f);
    _BGAudioSource->setVolume(std::min(_musicVolume, 1.0f));
}

bool SoundManager::IsEffectsPlaying() const { return _FGAudioSource->isPlaying(); }

void SoundManager::Play() {
    if (!_defaultBGClip) {
        gw::Log::warning("Default Audio Clip is required for SoundManager ");
        return;
    }
    PlayBackgroundMusic(_defaultBGClip);
}

void SoundManager::PlayBackgroundMusic(const gw::AudioClipPtr& _clip) {
    if (!_soundEnabled || !_clip) return;
    _BGAudioSource->setClip(_clip);
    _BGAudioSource->setLoop(true);
    _BGAudioSource->play(); // from the beginning, also when this clip is already playing
}

void SoundManager::PlayEffect(const gw::AudioClipPtr& _clip) {
    // The channel's clip is not replaced here, whereas PlayVocal stops the channel and gives it a
    // new clip.
    if (!_soundEnabled || !_clip) return;
    _FGAudioSource->playOneShot(_clip);
}

void SoundManager::PlayVocal(const gw::AudioClipPtr& _clip) {
    if (!_soundEnabled || !_clip) return;
    _FGAudioSource->stop();
    _FGAudioSource->setClip(_clip);
    _FGAudioSource->play();
}

void SoundManager::PlayEffect(const gw::AudioClipPtr& _clip, bool status) {
    _FGAudioSource->setClip(_clip);
    // The loop setting stays on the channel after this call; StopEffect ends a looping sound.
    _FGAudioSource->setLoop(status);
    _FGAudioSource->play();
}

void SoundManager::StopEffect(const gw::AudioClipPtr& /*_clip*/) { _FGAudioSource->stop(); }

// Pausing uses the master flag itself, so music and voice requested meanwhile are dropped rather
// than queued, and a PersistSetting call before Resume would store the off text.
void SoundManager::Pause() { EnableSounds(false); }

void SoundManager::Resume() { EnableSounds(true); }

void SoundManager::PersistSetting() {
    gw::settings().setText(SETTINGS_KEY, _soundEnabled ? kSoundOnText : kSoundOffText);
    gw::settings().save();
}
