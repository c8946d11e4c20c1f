#pragma once
// Every sound the game plays, made by code when the game starts: no sound files ship with it.
// Each function builds a fresh clip from a fixed seed, so the same call always gives the same samples.
// All clips are mono and short except the menu music, a stereo loop whose end runs into its start.
#include "platform/audio/AudioClip.h"

#include <filesystem>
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

// Keeps the made clips in `folder` (the data folder) between runs: when its file holds clips of these
// very recipes (the file is keyed by a hash of their code) they are read from it instead of being made,
// else every clip is made now and the file written for the next run. A damaged file is made anew.
// Call before the first clip is asked for (later, clips already made stay as they are); an empty
// folder keeps nothing.
void useClipCache(const std::filesystem::path& folder);

} // namespace gw::synth
