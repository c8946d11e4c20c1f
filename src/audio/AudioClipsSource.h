#pragma once
// The clip catalogue: a scene object naming every sound of the game, reachable through `Instance`.
// The menus and the HUD take their clips from it and play them through the sound service.
// Each scene brings its own; the first to wake while none is registered becomes the registered one.
#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

class AudioClipsSource : public gw::Behaviour {
  public:
    const char* typeName() const override { return "AudioClipsSource"; }

    gw::AudioClipPtr MainMenuClip;
    gw::AudioClipPtr LevelSelectionClip;
    gw::AudioClipPtr GamePlayClip;
    gw::AudioClipPtr PlayButtonClick;
    gw::AudioClipPtr CloseButtonClip;
    gw::AudioClipPtr GenericButtonClip;
    gw::AudioClipPtr LevelFailedClip;
    gw::AudioClipPtr LevelSuccessClip;
    gw::AudioClipPtr AchievementUnlockedClip;
    gw::AudioClipPtr JumpScars;
    gw::AudioClipPtr typewritterEfect;
    gw::AudioClipPtr grab;
    gw::AudioClipPtr Hit1;
    gw::AudioClipPtr Hit2;
    gw::AudioClipPtr Door;
    gw::AudioClipPtr LockedLock;
    gw::AudioClipPtr HelpMe;
    gw::AudioClipPtr CalClick;
    gw::AudioClipPtr PlayerDead;
    gw::AudioClipPtr Shoot;
    gw::AudioClipPtr RunBack;
    gw::AudioClipPtr Alaram;
    gw::AudioClipPtr BusEngine;
    gw::AudioClipPtr Water;
    gw::AudioClipPtr Yawn;
    gw::AudioClipPtr Happy;

    static inline gw::Handle<AudioClipsSource> Instance;

    // Fills every clip field from the sounds the game synthesises (no sound files ship with it);
    // the scene builders call this once per catalogue.
    void fillFromSynth();

  protected:
    void awake() override;
};
