/*
 * Turns short phoneme strings into spoken-sounding babble. A request goes through voiceLine, which
 * keeps finished clips in a mutex-guarded table and fills an empty slot from the clip cache or,
 * failing that, by synthesis. For synthesis, parse cuts the string into timed segments with target
 * formants and levels, and speak renders them sample by sample, gliding from target to target
 * through three band-pass filters. The line table is indexed by the VoiceLine value, so both must
 * keep the same order.
 */
#include "platform/audio/Synth.h"

#include <array>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string_view>

#include "platform/audio/SynthFilters.h"

namespace gw::synth {

namespace {

struct VoiceKind {
    float f0;        // Hz
    // Divides every segment's length: at 1.2 a stressed vowel of 0.2 s lasts about 0.167 s.
    float speed;     // > 1 speaks faster
    float roughness; // 0 smooth .. 1 buzzing
    float breath;    // noise mixed into voicing
};
constexpr VoiceKind kCompanion{135, 1.0f, 0.15f, 0.05f};
constexpr VoiceKind kSoldier{92, 1.2f, 0.6f, 0.08f};
constexpr VoiceKind kCivilian{215, 1.15f, 0.1f, 0.12f};

struct LineSpec {
    const char* name;
    std::string_view words; // phonemes: vowels a e i o u (capital = stressed), consonants, ' ' '-' ','
    const VoiceKind* voice;
    std::array<float, 9> contour; // pitch multipliers spread over the line; 0 ends the list
    uint32_t seed;
};

// Rows follow the order of VoiceLine, since makeVoiceLine indexes by the enum value. A row left
// out would leave a null voice at the end, which speak dereferences.
const std::array<LineSpec, kVoiceLineCount> kLines = {{
    {"voice_yes_sir", "yEs sA", &kCompanion, {1.15f, 1.05f, 0.8f}, 40},
    {"voice_following", "fAlo-win", &kCompanion, {1.0f, 1.2f, 1.05f, 0.85f}, 41},
    {"voice_staying", "stEi-in", &kCompanion, {0.95f, 1.1f, 0.8f}, 42},
    {"voice_moving_out", "mUvin Aut", &kCompanion, {1.1f, 1.0f, 1.25f, 0.8f}, 43},
    {"voice_joke_cross_road",
     "wai dId a sOlja, krOs da rOd, ha ha hA",
     &kCompanion,
     {1.0f, 1.3f, 0.9f, 1.2f, 1.0f, 1.4f, 1.1f, 1.5f, 1.2f},
     44},
    {"voice_joke_tank_bar",
     "Oke, lisen, a tAnk wOks intu a bAr",
     &kCompanion,
     {1.1f, 0.9f, 1.0f, 1.2f, 0.9f, 1.3f, 0.8f},
     45},
    {"voice_help_me", "hElp mI, hElp", &kCivilian, {1.2f, 1.5f, 1.3f, 1.6f, 1.2f}, 46},
    {"voice_taunt_come_on", "kAm On", &kSoldier, {1.2f, 1.0f, 1.4f, 0.9f}, 47},
    {"voice_taunt_too_slow", "tu slO, tu slO", &kSoldier, {1.0f, 1.2f, 0.9f, 1.2f, 0.8f}, 48},
    {"voice_taunt_missed", "ha ha, mIst mi", &kSoldier, {1.3f, 1.1f, 1.3f, 1.0f, 0.8f}, 49},
    {"voice_alert_there", "dEa hI Is", &kSoldier, {1.3f, 1.6f, 1.2f, 1.5f}, 50},
    {"voice_alert_contact", "kOntakt", &kSoldier, {1.2f, 1.4f, 1.0f}, 51},
    {"voice_alert_halt", "hAlt", &kSoldier, {1.5f, 1.1f}, 52},
}};

struct Formants {
    float f1, f2, f3;
};

// One stretch of the line with constant targets; the renderer glides between them.
struct Segment {
    float seconds;
    float voicing; // glottal level
    Formants formants;
    // Breath noise is sent through the formant filters like the voice; Sibilant, Soft and Burst
    // have a filter of their own and bypass the formants.
    enum class Hiss { None, Sibilant, Soft, Breath, Burst } hiss;
    float hissLevel;
};

// Expects lower case: a capital falls to the neutral default, so parse lowers stressed vowels
// first.
Formants vowelFormants(char c) {
    switch (c) {
    case 'a':
        return {730, 1090, 2440};
    case 'e':
        return {530, 1840, 2480};
    case 'i':
        return {300, 2250, 3000};
    case 'o':
        return {570, 840, 2410};
    case 'u':
        return {320, 900, 2240};
    default:
        return {500, 1500, 2500};
    }
}

bool isVowel(char c) { return std::string_view("aeiouAEIOU").find(c) != std::string_view::npos; }

// Yields one segment per character, except stop consonants, which yield two. Order matters,
// because consonants borrow formants from the vowels around them.
std::vector<Segment> parse(std::string_view words, float speed) {
    std::vector<Segment> out;
    // Gives a hiss or pause before the first vowel a mouth shape to hold.
    Formants last = vowelFormants('e');
    auto add = [&](float seconds, float voicing, Formants f, Segment::Hiss hiss, float hissLevel) {
        out.push_back({seconds / speed, voicing, f, hiss, hissLevel});
    };
    for (size_t i = 0; i < words.size(); ++i) {
        const char c = words[i];
        // Looks ahead to the coming vowel so that 'h' and the stops already take its shape: the
        // 'h' of "hElp" uses 530/1840/2480. With no vowel left, as for the last 't' of "kOntakt",
        // the previous one stays.
        Formants next = last;
        for (size_t k = i + 1; k < words.size(); ++k)
            if (isVowel(words[k])) {
                next = vowelFormants(static_cast<char>(std::tolower(static_cast<unsigned char>(words[k]))));
                break;
            }
        if (isVowel(c)) {
            const bool stressed = std::isupper(static_cast<unsigned char>(c));
            last = vowelFormants(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
            add(stressed ? 0.2f : 0.12f, stressed ? 1.0f : 0.75f, last, Segment::Hiss::None, 0);
            continue;
        }
        switch (c) {
        case 'y':
            add(0.05f, 0.6f, vowelFormants('i'), Segment::Hiss::None, 0);
            break;
        case 'w':
            add(0.05f, 0.6f, vowelFormants('u'), Segment::Hiss::None, 0);
            break;
        // Sounds with their own formants leave `last` alone, so a following hiss or pause returns
        // to the latest vowel's shape.
        case 'l':
            add(0.05f, 0.6f, {400, 1200, 2600}, Segment::Hiss::None, 0);
            break;
        case 'r':
            add(0.05f, 0.6f, {420, 1300, 1600}, Segment::Hiss::None, 0);
            break;
        case 'm':
            add(0.06f, 0.35f, {250, 1100, 2500}, Segment::Hiss::None, 0);
            break;
        case 'n':
            add(0.06f, 0.35f, {250, 1700, 2600}, Segment::Hiss::None, 0);
            break;
        case 's':
            add(0.09f, 0, last, Segment::Hiss::Sibilant, 0.35f);
            break;
        case 'f':
            add(0.07f, 0, last, Segment::Hiss::Soft, 0.25f);
            break;
        case 'h':
            add(0.05f, 0, next, Segment::Hiss::Breath, 0.5f);
            break;
        case 't':
        case 'k':
        case 'p':
        case 'd':
        case 'b':
        case 'g': {
            // A stop is a closure followed by a noise burst: 'k' is 35 ms of silence and 15 ms of
            // burst, while 'd' keeps a faint voice through a 20 ms closure and bursts more softly.
            // Both are before the division by speed.
            const bool voiced = c == 'd' || c == 'b' || c == 'g';
            add(voiced ? 0.02f : 0.035f, voiced ? 0.2f : 0, next, Segment::Hiss::None, 0); // closure
            add(0.015f, 0, next, Segment::Hiss::Burst, voiced ? 0.4f : 0.7f);
            break;
        }
        // The blank after a comma adds its own pause, so ", " lasts 0.16 + 0.07 = 0.23 s at speed
        // 1.
        case ',':
            add(0.16f, 0, last, Segment::Hiss::None, 0);
            break;
        case '-':
            add(0.03f, 0, last, Segment::Hiss::None, 0);
            break;
        default:
            add(0.07f, 0, last, Segment::Hiss::None, 0);
            break; // a blank between words
        }
    }
    return out;
}

// Interpolates linearly between evenly spaced multipliers, with u running from 0 to 1 over the
// clip. For {1.15, 1.05, 0.8} and u = 0.75, x is 1.5, halfway between the last two, giving 0.925.
// The contour needs at least one positive entry.
float contourAt(const std::array<float, 9>& contour, float u) {
    int n = 0;
    while (n < 9 && contour[static_cast<size_t>(n)] > 0)
        ++n;
    if (n == 1) return contour[0];
    const float x = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(n - 1);
    // Capped at n - 2 so that u = 1 lands on the last pair with t = 1 instead of reading past the
    // list.
    const int i = std::min(static_cast<int>(x), n - 2);
    const float t = x - static_cast<float>(i);
    return contour[static_cast<size_t>(i)] * (1 - t) + contour[static_cast<size_t>(i + 1)] * t;
}

AudioClipPtr speak(const LineSpec& line) {
    const VoiceKind& voice = *line.voice;
    const std::vector<Segment> segments = parse(line.words, voice.speed);
    float total = 0.05f; // a breath of silence to let the last sound ring out
    for (const Segment& s : segments)
        total += s.seconds;
    auto out = samples(total);

    Noise noise(line.seed);
    std::array<Biquad, 3> formant;
    auto sibilant = Biquad::make(Kind::HighPass, 4500, 0.7f);
    auto soft = Biquad::make(Kind::BandPass, 2000, 0.7f);
    auto burst = Biquad::make(Kind::BandPass, 2500, 0.9f);
    Formants current = segments.empty() ? vowelFormants('e') : segments.front().formants;
    float voicing = 0, hiss = 0, jitter = 0;
    double phase = 0;
    size_t seg = 0;
    // Running end time of the current segment on the clip's clock; each step forward adds the next
    // length.
    float segEnd = segments.empty() ? total : segments.front().seconds;
    // Smoothing per sample: formants glide over ~15 ms, levels over ~6 ms.
    const float glide = 1 - std::exp(-1 / (0.015f * kRate));
    const float level = 1 - std::exp(-1 / (0.006f * kRate));
    for (size_t n = 0; n < out.size(); ++n) {
        const float t = timeOf(n);
        while (seg < segments.size() && t >= segEnd) {
            ++seg;
            if (seg < segments.size()) segEnd += segments[seg].seconds;
        }
        const bool inLine = seg < segments.size();
        const Segment* s = inLine ? &segments[seg] : nullptr;
        if (s) {
            current.f1 += (s->formants.f1 - current.f1) * glide;
            current.f2 += (s->formants.f2 - current.f2) * glide;
            current.f3 += (s->formants.f3 - current.f3) * glide;
        }
        // Past the last segment both levels sink to zero while the formants hold, so the filters
        // ring out in the added tail.
        voicing += ((s ? s->voicing : 0) - voicing) * level;
        hiss += ((s ? s->hissLevel : 0) - hiss) * level;
        // Retuning costs sines and cosines, so it is done every 32 samples. It changes
        // coefficients but keeps the filter state, which avoids clicks, and it happens at n = 0,
        // before the filters are first used.
        if (n % 32 == 0) {
            // Dividing by 80 fixes the bandwidth near 80 Hz whatever the frequency: 730 Hz gives a
            // Q of about 9.
            formant[0].tune(Kind::BandPass, current.f1, current.f1 / 80);
            formant[1].tune(Kind::BandPass, current.f2, current.f2 / 100);
            formant[2].tune(Kind::BandPass, current.f3, current.f3 / 150);
        }

        // Low-passed noise makes the pitch wander slowly. The generator is drawn twice per sample,
        // here and for x; changing that order changes every clip's samples.
        jitter = 0.995f * jitter + 0.005f * noise.next();
        // Base pitch times contour, a 5.5 Hz vibrato of 1.2 % and the jitter. "yEs sA" starts near
        // 135 * 1.15 = 155 Hz.
        const float f0 = voice.f0 * contourAt(line.contour, t / total) *
                         (1 + 0.012f * static_cast<float>(std::sin(kTwoPi * 5.5 * t)) + 0.3f * jitter);
        phase += f0 / kRate;
        phase -= std::floor(phase);
        const float saw = static_cast<float>(2 * phase - 1);
        const float buzz = phase < 0.5 ? 1.0f : -1.0f;
        const float x = noise.next();
        // Breath is scaled by voicing too, so pauses and unvoiced consonants fall silent.
        const float glottal =
            ((1 - voice.roughness) * saw + voice.roughness * buzz) * voicing + voice.breath * x * voicing;

        float fricative = 0;
        // The kind switches at once while its level glides, so smoothing softens a hiss's start
        // but not its end. A 15 ms burst gets to about 92 % of its level.
        Segment::Hiss kind = s ? s->hiss : Segment::Hiss::None;
        if (kind == Segment::Hiss::Sibilant) fricative = sibilant(x);
        if (kind == Segment::Hiss::Soft) fricative = soft(x);
        if (kind == Segment::Hiss::Burst) fricative = burst(x);
        const float aspirated = kind == Segment::Hiss::Breath ? x * hiss : 0;
        const float tract = glottal + aspirated;
        out[n] = formant[0](tract) + 0.6f * formant[1](tract) + 0.3f * formant[2](tract) + fricative * hiss;
    }
    // Normalizing makes only the relative weights of the mix matter; the 20 ms fade out fits
    // inside the 50 ms tail.
    return finish(line.name, std::move(out), 0.8f, 0.003f, 0.02f);
}

} // namespace

// A negative value wraps to a huge index, so it gets null as well.
static AudioClipPtr makeVoiceLine(VoiceLine line) {
    const auto i = static_cast<size_t>(line);
    return i < kLines.size() ? speak(kLines[i]) : nullptr;
}

// The lock is held while a clip is made, so simultaneous callers get the same clip and a first
// call may wait for a whole synthesis.
AudioClipPtr voiceLine(VoiceLine line) {
    static AudioClipPtr made[kVoiceLineCount];
    static std::mutex guard;
    std::lock_guard lock(guard);
    const int index = static_cast<int>(line);
    if (index < 0 || index >= kVoiceLineCount) return makeVoiceLine(line);
    AudioClipPtr& slot = made[index];
    if (!slot) slot = cachedClip(kFirstVoiceLineClip + static_cast<std::size_t>(index));
    if (!slot) slot = makeVoiceLine(line);
    return slot;
}

} // namespace gw::synth
