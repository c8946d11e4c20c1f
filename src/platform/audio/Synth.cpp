/*
 * Builds sound effects, jingles and menu music from sine waves and filtered noise, with fixed
 * noise seeds so that a recipe repeats its samples. A maker fills a buffer and turns it into a
 * clip; the public function for it keeps that clip for the life of the process. useClipCache() can
 * supply the clips from a file instead and should run before the first one is asked for, because a
 * clip already made stays. The file, the cache and the public functions share one numbering, the
 * order of allClips().
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/audio/ClipFile.h"
#include "platform/audio/SynthFilters.h"
#include "platform/core/Log.h"

namespace gw::synth {

static AudioClipPtr makeButtonClick() {
    auto s = samples(0.035f);
    Noise noise(1);
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        // Three layers start together, each with its own decay: the shortest, 0.001, for the noise
        // and the longest, 0.008, for the 900 Hz tone.
        s[n] = static_cast<float>(std::sin(kTwoPi * 2000 * t)) * decay(t, 0.004f) +
               0.5f * static_cast<float>(std::sin(kTwoPi * 900 * t)) * decay(t, 0.008f) +
               0.6f * noise.next() * decay(t, 0.001f);
    }
    return finish("button_click", std::move(s), 0.7f, 0.0002f, 0.005f);
}

static AudioClipPtr makeTypewriterTick() {
    auto s = samples(0.045f);
    Noise noise(2);
    // The filter carries state from sample to sample, so each clip makes its own and feeds it once
    // per sample, in order.
    auto band = Biquad::make(Kind::BandPass, 3800, 2);
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        // The strike, the type bar's thunk, then the key bottoming out.
        s[n] = band(noise.next()) * decay(t, 0.003f) * 3 +
               0.6f * static_cast<float>(std::sin(kTwoPi * 220 * t)) * decay(t, 0.01f) +
               0.5f * noise.next() * decay(t - 0.012f, 0.002f);
    }
    return finish("typewriter_tick", std::move(s), 0.6f, 0.0002f, 0.005f);
}

static AudioClipPtr makeGunShot() {
    auto s = samples(0.75f);
    Noise noise(3);
    auto body = Biquad::make(Kind::LowPass, 2000, 0.7f);
    auto tail = Biquad::make(Kind::LowPass, 600, 0.7f);
    Glide boom;
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        // One draw feeds the raw crack, the body and the tail, so they are three versions of the
        // same noise; drawing again per layer would shift the sequence and change the clip.
        const float x = noise.next();
        s[n] = x * decay(t, 0.004f) + 1.5f * body(x) * decay(t, 0.09f) +
               boom(t, 90, 45, 0.05f) * decay(t, 0.12f) + 0.8f * tail(x) * decay(t, 0.25f);
    }
    return finish("gun_shot", std::move(s), 0.95f, 0.0002f, 0.05f);
}

static AudioClipPtr makeSilencedGunShot() {
    auto s = samples(0.3f);
    Noise noise(4);
    auto band = Biquad::make(Kind::BandPass, 1500, 0.8f);
    for (size_t n = 0; n < s.size(); ++n) {
        // The ramp t / 0.002 brings the noise in over 2 ms, at half level after 1 ms, which takes
        // the hard edge off the shot. The 3 kHz tone's decay is timed from 0.06 s.
        const float t = timeOf(n);
        // A soft "pfft" and the slide cycling a moment later.
        s[n] = band(noise.next()) * std::min(1.0f, t / 0.002f) * decay(t, 0.025f) * 2 +
               0.4f * static_cast<float>(std::sin(kTwoPi * 3000 * t)) * decay(t - 0.06f, 0.003f);
    }
    return finish("silenced_gun_shot", std::move(s), 0.5f);
}

static AudioClipPtr makeBulletHitFlesh() {
    auto s = samples(0.2f);
    Noise noise(5);
    auto low = Biquad::make(Kind::LowPass, 500, 0.7f);
    auto squelch = Biquad::make(Kind::BandPass, 700, 4);
    Glide thud;
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        const float x = noise.next();
        s[n] = 2 * low(x) * decay(t, 0.03f) + thud(t, 110, 70, 0.04f) * decay(t, 0.05f) +
               1.5f * squelch(x) * decay(t - 0.02f, 0.04f);
    }
    return finish("bullet_hit_flesh", std::move(s), 0.6f);
}

static AudioClipPtr makeBulletHitWall() {
    auto s = samples(0.35f);
    Noise noise(6);
    auto crack = Biquad::make(Kind::HighPass, 2000, 0.7f);
    auto debris = Biquad::make(Kind::BandPass, 5000, 1.5f);
    Glide whine;
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        const float x = noise.next();
        s[n] = crack(x) * decay(t, 0.01f) +
               0.4f * whine(t, 3200, 1800, 0.15f) * std::min(1.0f, t / 0.01f) * decay(t, 0.1f) +
               0.6f * debris(x) * decay(t - 0.01f, 0.06f);
    }
    return finish("bullet_hit_wall", std::move(s), 0.7f);
}

static AudioClipPtr makeDoor() {
    auto s = samples(1.1f);
    Noise noise(7);
    auto wood1 = Biquad::make(Kind::BandPass, 1100, 6);
    auto wood2 = Biquad::make(Kind::BandPass, 2300, 8);
    auto slam = Biquad::make(Kind::LowPass, 250, 0.7f);
    // Position within the current hinge cycle. It is summed rather than computed from t because
    // the rate changes with every sample.
    double stickPhase = 0;
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        float creak = 0;
        if (t < 0.75f) {
            // Stick-slip of the hinge: an impulse train whose rate wanders between 30 and 60 Hz.
            const double rate = 45 + 15 * std::sin(kTwoPi * 1.3 * t) + 5 * noise.next();
            stickPhase += rate / kRate;
            const float impulse = stickPhase >= 1 ? 1.0f : 0.0f;
            // Subtracting 1 instead of clearing keeps the overshoot, so the pulses hold their
            // average rate: 1.0006 carries 0.0006 into the next cycle.
            if (stickPhase >= 1) stickPhase -= 1;
            // Rises from 0 to 1 at 0.375 s and is back at 0 at 0.75 s, so the creak stops there
            // without a click.
            const float swell = static_cast<float>(std::sin(kTwoPi * 0.5 * t / 0.75)); // half a sine
            creak = (wood1(impulse) * 4 + wood2(impulse) * 3) * swell;
        }
        const float x = noise.next();
        s[n] = creak + 3 * slam(x) * decay(t - 0.8f, 0.08f) +
               static_cast<float>(std::sin(kTwoPi * 60 * t)) * decay(t - 0.8f, 0.1f) +
               0.5f * x * decay(t - 0.82f, 0.003f);
    }
    return finish("door", std::move(s), 0.8f);
}

static AudioClipPtr makeAlarm() {
    // Each 0.25 s half holds a whole number of cycles (220 at 880 Hz, 165 at 660 Hz), so every half
    // starts and ends at phase 0 and the clip loops without a seam.
    auto s = samples(2.0f);
    const size_t half = static_cast<size_t>(0.25f * kRate);
    for (size_t n = 0; n < s.size(); ++n) {
        const float f = (n / half) % 2 == 0 ? 880.0f : 660.0f;
        const double phase = kTwoPi * f * static_cast<double>(n % half) / kRate;
        // tanh() flattens the sine towards a square wave, which makes it harsher; the peak is
        // tanh(3), about 0.995.
        s[n] = static_cast<float>(std::tanh(3 * std::sin(phase)));
    }
    // Sets only the level, as a fade at either end would be heard as a dip at each turn of the
    // loop.
    normalize(s, 0.6f);
    return AudioClip::create("alarm", 1, std::move(s));
}

static AudioClipPtr makeFootstep(int variant) {
    // Folds any int into the valid range, negatives too: with 4 variants, -1 % 4 is -1, adding 4
    // gives 3, and 3 % 4 stays 3.
    const int v = ((variant % kFootstepVariants) + kFootstepVariants) % kFootstepVariants;
    auto s = samples(0.2f);
    Noise noise(100 + static_cast<uint32_t>(v));
    auto heel = Biquad::make(Kind::LowPass, 250.0f + 90.0f * v, 0.8f);
    auto toe = Biquad::make(Kind::LowPass, 500.0f + 120.0f * v, 0.8f);
    auto grit = Biquad::make(Kind::HighPass, 3000, 0.7f);
    // The variant shifts the filters, toe delay and heel pitch together: variant 0 has the toe at
    // 0.05 s and an 80 Hz heel, variant 3 has 0.086 s and 110 Hz.
    const float toeAt = 0.05f + 0.012f * v;
    const float heelHz = 80.0f + 10.0f * v;
    for (size_t n = 0; n < s.size(); ++n) {
        const float t = timeOf(n);
        const float x = noise.next();
        s[n] = 2 * heel(x) * decay(t, 0.015f) +
               static_cast<float>(std::sin(kTwoPi * heelHz * t)) * decay(t, 0.02f) +
               toe(x) * decay(t - toeAt, 0.012f) + (v % 2 ? 0.3f : 0.1f) * grit(x) * decay(t - toeAt, 0.01f);
    }
    static constexpr std::array<const char*, kFootstepVariants> names = {"footstep_1", "footstep_2",
                                                                         "footstep_3", "footstep_4"};
    return finish(names[static_cast<size_t>(v)], std::move(s), 0.5f);
}

namespace {

// One note for addNote(): start and length in seconds, level a plain factor. Kick and Hat do not
// use hz, so the music passes 0 for them.
struct Note {
    float start, hz, length, level, pan; // pan 0 left .. 1 right
    enum class Tone { Pluck, Pad, Bass, Kick, Hat } tone;
};

// Adds the note to interleaved stereo from `start` seconds on; `wrap` folds what runs past the end
// back onto the start (for loops).
void addNote(std::vector<float>& stereo, const Note& note, bool wrap, Noise& noise) {
    const size_t frames = stereo.size() / 2;
    const size_t start = static_cast<size_t>(note.start * kRate);
    const size_t count = static_cast<size_t>(note.length * kRate);
    auto hat = Biquad::make(Kind::HighPass, 7000, 0.7f);
    Glide kick;
    // A linear pan whose two gains add up to the level: level 0.45 at pan 0.7 gives 0.135 left and
    // 0.315 right.
    const float left = note.level * (1 - note.pan), right = note.level * note.pan;
    for (size_t i = 0; i < count; ++i) {
        size_t frame = start + i;
        if (frame >= frames) {
            if (!wrap) break;
            frame %= frames;
        }
        // Time runs from the note's start, not the buffer's, so a note folded over the end carries
        // on its wave and envelope unbroken.
        const float t = timeOf(i);
        const double ph = kTwoPi * note.hz * t;
        float v = 0;
        switch (note.tone) {
        case Note::Tone::Pluck:
            v = static_cast<float>(std::tanh(2 * std::sin(ph)) + 0.3 * std::sin(2 * ph)) *
                std::min(1.0f, t / 0.003f) * decay(t, 0.12f);
            break;
        case Note::Tone::Pad: {
            // Up over 80 ms, down over the last 0.3 s. The music's pads last 1.3 s but its chords
            // start 1 s apart, so one chord fades out while the next comes in.
            const float env = std::min(1.0f, t / 0.08f) * std::min(1.0f, (note.length - t) / 0.3f);
            v = static_cast<float>(std::sin(ph) + 0.4 * std::sin(ph * 1.003) + 0.2 * std::sin(2 * ph)) * env;
            break;
        }
        case Note::Tone::Bass:
            v = static_cast<float>(std::sin(ph) + 0.3 * std::sin(2 * ph)) * std::min(1.0f, t / 0.005f) *
                decay(t, 0.3f);
            break;
        case Note::Tone::Kick:
            v = kick(t, 150, 45, 0.03f) * decay(t, 0.12f);
            break;
        case Note::Tone::Hat:
            v = hat(noise.next()) * std::min(1.0f, t / 0.0005f) * decay(t, 0.015f);
            break;
        }
        v *= std::min(1.0f, (note.length - t) / 0.01f); // every note fades to 0 before it ends
        stereo[2 * frame] += v * left;
        stereo[2 * frame + 1] += v * right;
    }
}

AudioClipPtr finishStereo(const char* name, std::vector<float> stereo, float peak) {
    normalize(stereo, peak);
    return AudioClip::create(name, 2, std::move(stereo));
}

AudioClipPtr jingle(const char* name, const std::vector<int>& notes, float step, uint32_t seed) {
    // Leaves room for the last note, so nothing has to wrap: four steps of 0.12 s make 1.28 s, and
    // the last note runs from 0.36 s to 1.16 s.
    const float length = step * static_cast<float>(notes.size()) + 0.8f;
    std::vector<float> stereo(2 * static_cast<size_t>(length * kRate));
    Noise noise(seed);
    for (size_t i = 0; i < notes.size(); ++i) {
        const float at = step * static_cast<float>(i);
        const bool last = i + 1 == notes.size();
        addNote(stereo, {at, midiToHz(notes[i]), last ? 0.8f : step * 1.5f, 1.0f, 0.5f, Note::Tone::Pluck},
                false, noise);
        // The same note an octave down. A 0.12 s pad is shorter than its 0.3 s release, so in
        // level_success the first three peak at about a third of their level.
        addNote(stereo, {at, midiToHz(notes[i] - 12), last ? 0.8f : step, 0.5f, 0.5f, Note::Tone::Pad}, false,
                noise);
    }
    return finishStereo(name, std::move(stereo), 0.7f);
}

} // namespace

static AudioClipPtr makeLevelSuccess() { return jingle("level_success", {72, 76, 79, 84}, 0.12f, 20); }
static AudioClipPtr makeLevelFailed() { return jingle("level_failed", {67, 63, 60, 55}, 0.3f, 21); }

static AudioClipPtr makeMenuMusic() {
    // Two bars at 120 beats a minute, A minor - F - C - G. Notes are written around the loop, so a tail
    // that runs past the end sounds at the start and the seam cannot be heard.
    constexpr float beat = 0.5f;
    constexpr int beats = 8;
    std::vector<float> stereo(2 * static_cast<size_t>(beats * beat * kRate));
    // Shared by the hats, the one tone that draws from it, so each hat gets its own stretch of
    // noise.
    Noise noise(30);
    static constexpr int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int c = 0; c < 4; ++c) {
        // A chord holds two beats, so the four start at 0, 1, 2 and 3 s and fill the 4 s loop.
        const float at = 2 * beat * static_cast<float>(c);
        for (int k = 0; k < 3; ++k)
            addNote(stereo,
                    {at, midiToHz(chords[c][k]), 2 * beat + 0.3f, 0.25f, 0.35f + 0.15f * k, Note::Tone::Pad},
                    true, noise);
        // The root two octaves down, once a beat. The last one starts at 3.5 s and lasts 1 s, so
        // its second half folds onto the first 0.5 s of the loop.
        for (int b = 0; b < 2; ++b)
            addNote(stereo, {at + beat * b, midiToHz(chords[c][0] - 24), 1.0f, 0.9f, 0.5f, Note::Tone::Bass},
                    true, noise);
        // e % 3 returns to the root for the fourth note, which is raised two octaves instead of
        // one: the A minor chord gives 69, 72, 76, 81.
        for (int e = 0; e < 4; ++e) // eighth-note arpeggio over the chord, up an octave
            addNote(stereo,
                    {at + 0.25f * e, midiToHz(chords[c][e % 3] + 12 * (e == 3 ? 2 : 1)), 0.6f, 0.45f, 0.7f,
                     Note::Tone::Pluck},
                    true, noise);
    }
    for (int b = 0; b < beats; ++b) {
        addNote(stereo, {beat * b, 0, 0.4f, 0.9f, 0.5f, Note::Tone::Kick}, true, noise);
        addNote(stereo, {beat * b + 0.25f, 0, 0.08f, 0.35f, 0.65f, Note::Tone::Hat}, true, noise);
    }
    return finishStereo("menu_music", std::move(stereo), 0.7f);
}

// The clips read from the cache file, by their place in allClips(); empty without one.
static std::vector<AudioClipPtr>& cached() {
    static std::vector<AudioClipPtr> clips;
    return clips;
}

AudioClipPtr cachedClip(std::size_t index) {
    const std::vector<AudioClipPtr>& clips = cached();
    return index < clips.size() ? clips[index] : nullptr;
}

// Taken from the cache when it has it, else made.
template <class Make> static AudioClipPtr cachedOr(std::size_t index, Make make) {
    // `index` has to be the clip's place in allClips(). A wrong one within range is not noticed
    // here: it hands out another sound.
    AudioClipPtr clip = cachedClip(index);
    return clip ? clip : make();
}

// Every clip is made once per process: they are immutable and deterministic, and the scenes ask for
// them on every load (the music alone takes a tenth of a second to make).
AudioClipPtr buttonClick() {
    // A function-local static is initialised once even when several threads ask at the same time;
    // the others wait for the first.
    static const AudioClipPtr clip = cachedOr(0, makeButtonClick);
    return clip;
}
AudioClipPtr typewriterTick() {
    static const AudioClipPtr clip = cachedOr(1, makeTypewriterTick);
    return clip;
}
AudioClipPtr gunShot() {
    static const AudioClipPtr clip = cachedOr(2, makeGunShot);
    return clip;
}
AudioClipPtr silencedGunShot() {
    static const AudioClipPtr clip = cachedOr(3, makeSilencedGunShot);
    return clip;
}
AudioClipPtr bulletHitFlesh() {
    static const AudioClipPtr clip = cachedOr(4, makeBulletHitFlesh);
    return clip;
}
AudioClipPtr bulletHitWall() {
    static const AudioClipPtr clip = cachedOr(5, makeBulletHitWall);
    return clip;
}
AudioClipPtr door() {
    static const AudioClipPtr clip = cachedOr(6, makeDoor);
    return clip;
}
AudioClipPtr alarm() {
    static const AudioClipPtr clip = cachedOr(7, makeAlarm);
    return clip;
}
AudioClipPtr levelSuccess() {
    // Place 12 follows the eight effects (0 to 7) and the four footsteps (8 to 11).
    static const AudioClipPtr clip = cachedOr(12, makeLevelSuccess);
    return clip;
}
AudioClipPtr levelFailed() {
    static const AudioClipPtr clip = cachedOr(13, makeLevelFailed);
    return clip;
}
AudioClipPtr menuMusic() {
    // The last place, after the voice lines, so this number has to follow kVoiceLineCount.
    static const AudioClipPtr clip = cachedOr(27, makeMenuMusic);
    return clip;
}
AudioClipPtr footstep(int variant) {
    static AudioClipPtr made[kFootstepVariants];
    static std::mutex guard;
    // The slots are filled one by one on demand, which a static's one-time setup does not cover.
    // The lock is held while a footstep is made, so a second caller waits instead of making it
    // twice.
    std::lock_guard lock(guard);
    const int v = ((variant % kFootstepVariants) + kFootstepVariants) % kFootstepVariants;
    AudioClipPtr& slot = made[v];
    if (!slot) slot = cachedClip(kFirstFootstepClip + static_cast<std::size_t>(v));
    if (!slot) slot = makeFootstep(v);
    return slot;
}

// This order is the layout of the cache file and the meaning of the indices above; adding,
// removing or moving a clip changes those numbers. Calling it makes the clips that do not exist
// yet.
std::vector<AudioClipPtr> allClips() {
    std::vector<AudioClipPtr> clips = {buttonClick(),    typewriterTick(), gunShot(), silencedGunShot(),
                                       bulletHitFlesh(), bulletHitWall(),  door(),    alarm()};
    for (int v = 0; v < kFootstepVariants; ++v)
        clips.push_back(footstep(v));
    clips.push_back(levelSuccess());
    clips.push_back(levelFailed());
    for (int l = 0; l < kVoiceLineCount; ++l)
        clips.push_back(voiceLine(static_cast<VoiceLine>(l)));
    clips.push_back(menuMusic());
    return clips;
}

void useClipCache(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    const std::filesystem::path file = folder / "clips.cache";
    // The places before the voice lines, the voice lines, and one for the music. A file with
    // another count is refused even if its key matches, as the indices would not fit.
    constexpr std::size_t kClipCount = kFirstVoiceLineClip + kVoiceLineCount + 1;
    std::optional<std::vector<AudioClipPtr>> read = readClipFile(file, GW_SYNTH_RECIPES_KEY);
    if (read && read->size() == kClipCount) {
        cached() = std::move(*read);
        return;
    }
    // A file that does not exist yet is the normal first run and gets no message.
    if (std::filesystem::exists(file))
        Log::info("synth: the clip cache '" + file.string() +
                  "' is not of these recipes or is damaged; made anew");
    // The whole set is made here before it is written, so this run is slow. The effects and music
    // stay in their statics and are not made again, and a failed write costs only the cache.
    if (!writeClipFile(file, GW_SYNTH_RECIPES_KEY, allClips()))
        Log::warning("synth: could not write the clip cache '" + file.string() + "'");
}

} // namespace gw::synth
