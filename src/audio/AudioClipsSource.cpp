#include "audio/AudioClipsSource.h"

#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"

void AudioClipsSource::awake() {
    if (!Instance) {
        Instance = this;
        return;
    }
    // A second catalogue stays unregistered, and outlives its scene.
    engine().keepAcrossLoads(object());
}

void AudioClipsSource::fillFromSynth() {
    using namespace gw::synth;
    // Clips are immutable and shared: one of each, however many fields use it. The fields no part
    // plays take the nearest sound of the set.
    const gw::AudioClipPtr music = menuMusic();
    const gw::AudioClipPtr click = buttonClick();
    const gw::AudioClipPtr success = levelSuccess();
    const gw::AudioClipPtr failed = levelFailed();
    const gw::AudioClipPtr siren = alarm();
    const gw::AudioClipPtr doorSound = door();

    MainMenuClip = music;
    LevelSelectionClip = music;
    GamePlayClip = music;
    PlayButtonClick = click;
    CloseButtonClip = click;
    GenericButtonClip = click;
    LevelFailedClip = failed;
    LevelSuccessClip = success;
    AchievementUnlockedClip = success;
    JumpScars = siren;
    typewritterEfect = typewriterTick();
    grab = footstep(1);
    Hit1 = bulletHitFlesh();
    Hit2 = bulletHitWall();
    Door = doorSound;
    LockedLock = doorSound;
    HelpMe = voiceLine(VoiceLine::HelpMe);
    CalClick = click;
    PlayerDead = failed;
    Shoot = gunShot();
    RunBack = footstep(2);
    Alaram = siren;
    BusEngine = footstep(3);
    Water = silencedGunShot();
    Yawn = voiceLine(VoiceLine::Staying);
    Happy = voiceLine(VoiceLine::YesSir);
}
