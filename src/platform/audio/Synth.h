#pragma once
// Every sound the game plays, made by code when the game starts: no sound files ship with it.
// Each function builds a fresh clip from a fixed seed, so the same call always gives the same samples.
// All clips are mono and short except the menu music, a stereo loop whose end runs into its start.
#include "platform/audio/AudioClip.h"

#include <vector>

namespace gw::synth {

AudioClipPtr buttonClick();
AudioClipPtr typewriterTick();
AudioClipPtr gunShot();
AudioClipPtr silencedGunShot();
AudioClipPtr bulletHitFlesh();
AudioClipPtr bulletHitWall();
AudioClipPtr door();
AudioClipPtr alarm(); // whole cycles of a two-tone siren: loops cleanly
inline constexpr int kFootstepVariants = 4;
AudioClipPtr footstep(int variant); // variant taken modulo kFootstepVariants
AudioClipPtr levelSuccess();
AudioClipPtr levelFailed();

// Voice-like babble: formant-filtered speech sounds, each line with its own words and pitch contour.
// Companions speak with a light voice, soldiers with a low rough one, a civilian calls for help.
enum class VoiceLine {
    YesSir,
    Following,
    Staying,
    MovingOut,
    JokeCrossRoad,
    JokeTankBar,
    HelpMe,
    TauntComeOn,
    TauntTooSlow,
    TauntMissed,
    AlertThere,
    AlertContact,
    AlertHalt,
};
inline constexpr int kVoiceLineCount = 13;
AudioClipPtr voiceLine(VoiceLine line);

AudioClipPtr menuMusic(); // a few bars, stereo, loops seamlessly

// One of each clip above (every footstep variant and voice line), in declaration order.
std::vector<AudioClipPtr> allClips();

} // namespace gw::synth
