/*
 * Keeps a pool of sound sources and turns their playing voices into interleaved stereo. Control
 * calls look a source up by id under the mutex and change its settings, clip or voice states;
 * render() and advance() then walk the playing voices and free those that reach their end.
 * render() uses mixVoice(), which adds samples, and advance() uses advanceVoice(), which only
 * moves the play position and must stay in step with it. One-shots refer to their source by index,
 * so they have to be stopped before its slot is reused.
 */
#include "platform/audio/Mixer.h"

#include "platform/core/Log.h"
#include "platform/math/MathUtil.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace gw {
namespace {

// Only a NaN falls back to `previous`, since clamping cannot place it; an infinity is clamped like
// any other number, so a volume of +infinity becomes 1.
float checked(float value, float previous, float lo, float hi, const char* field, std::string_view owner) {
    if (std::isnan(value)) {
        Log::error(std::string(owner) + ": " + field + " is not a number; kept " + std::to_string(previous));
        return previous;
    }
    return math::clamp(value, lo, hi);
}

// The two tests come first so that neither divisor below can be 0, even with equal distances. With
// 1 and 500, a source 4 metres away gets 1/4 on the logarithmic curve and 1 - 3/499, about 0.994,
// on the linear one.
float distanceGain(const AudioSourceSettings& s, float distance) {
    if (distance <= s.minDistance) return 1;
    if (distance >= s.maxDistance) return 0;
    if (s.rollOff == AudioRollOff::Linear)
        return 1 - (distance - s.minDistance) / (s.maxDistance - s.minDistance);
    return s.minDistance / distance;
}

// The exponent of the lowest set bit of a finite x > 0 (x is a whole multiple of 2 to that), read off its
// bits: this runs for every playing voice on every silent frame.
int lowestBitExponent(double x) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    const int biased = static_cast<int>(bits >> 52) & 0x7ff;
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased != 0) mantissa |= std::uint64_t{1} << 52; // the leading bit a normal number leaves out
    // A double is its 53-bit mantissa times 2^(biased - 1075). For 1.5 the biased exponent is 1023
    // and the mantissa has 51 trailing zeros: 1023 - 1075 + 51 = -1, and 1.5 is 3 * 2^-1.
    // Subnormals store 0 but scale as if they stored 1, hence the max().
    return std::max(biased, 1) - 1075 + std::countr_zero(mantissa);
}

// 2^53 times the finer of the lowest bits of a and b (finite, >= 0); infinity when both are 0.
double exactSumLimit(double a, double b) {
    constexpr int kNone = 2000; // above any exponent: 0 is a multiple of everything
    // For a = 100 (25 * 2^2) and b = 0.5 (2^-1) the finer exponent is -1, so the limit is 2^52; up
    // to there a double holds each multiple of 0.5 exactly.
    const int low = std::min(a > 0 ? lowestBitExponent(a) : kNone, b > 0 ? lowestBitExponent(b) : kNone);
    const int exponent = low + 53; // at least -1021: a normal double
    if (exponent > 1023) return INFINITY;
    return std::bit_cast<double>(static_cast<std::uint64_t>(exponent + 1023) << 52);
}

} // namespace

AudioSourceSettings AudioSourceSettings::sanitized(const AudioSourceSettings& previous,
                                                   std::string_view owner) const {
    AudioSourceSettings s = *this;
    s.volume = checked(volume, previous.volume, 0, 1, "volume", owner);
    s.pitch = checked(pitch, previous.pitch, 0, 3, "pitch", owner);
    s.spatialBlend = checked(spatialBlend, previous.spatialBlend, 0, 1, "spatialBlend", owner);
    s.dopplerLevel = checked(dopplerLevel, previous.dopplerLevel, 0, 5, "dopplerLevel", owner);
    s.minDistance = checked(minDistance, previous.minDistance, 0, INFINITY, "minDistance", owner);
    // Bounded below by the minDistance just settled, so that one has to come first: a request of
    // 10 and 5 is stored as 10 and 10, and distanceGain() then drops from 1 to 0 right past 10.
    s.maxDistance = checked(maxDistance, previous.maxDistance, s.minDistance, INFINITY, "maxDistance", owner);
    return s;
}

// Both pools get at least one slot, which playOneShot() relies on when it takes the front one.
// Neither vector is resized later, so indices into them stay good.
Mixer::Mixer(Limits limits)
    : sources_(static_cast<size_t>(std::max(limits.sources, 1))),
      oneShots_(static_cast<size_t>(std::max(limits.oneShotVoices, 1))) {
    freeSources_.reserve(sources_.size());
    // Pushed from high to low so that back() hands out index 0 first; low indices keep
    // sourcesInUse_, and with it the walks in render() and advance(), short.
    for (size_t i = sources_.size(); i-- > 0;)
        freeSources_.push_back(static_cast<uint32_t>(i));
}

// The caller must hold mutex_ for as long as it uses the pointer. Null comes back for an empty or
// out-of-range id, a free slot or an older generation.
Mixer::Source* Mixer::find(MixerSourceId id) {
    if (!id || id.index >= sources_.size()) return nullptr;
    Source& s = sources_[id.index];
    return s.used && s.generation == id.generation ? &s : nullptr;
}

const Mixer::Source* Mixer::find(MixerSourceId id) const { return const_cast<Mixer*>(this)->find(id); }

MixerSourceId Mixer::addSource(const AudioSourceSettings& settings) {
    std::lock_guard lock(mutex_);
    if (freeSources_.empty()) {
        Log::error("Mixer: all " + std::to_string(sources_.size()) +
                   " audio sources are in use; source not added");
        return {};
    }
    const uint32_t index = freeSources_.back();
    freeSources_.pop_back();
    sourcesInUse_ = std::max<std::size_t>(sourcesInUse_, index + 1);
    Source& s = sources_[index];
    // Read before the reset below wipes the slot. It skips 0 on wrap-around (0xffffffff goes to
    // 1), because 0 marks an empty id.
    const uint32_t generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s = Source{};
    s.generation = generation;
    s.used = true;
    s.settings = settings.sanitized(AudioSourceSettings{}, "audio source");
    return {index, generation};
}

void Mixer::removeSource(MixerSourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    // Has to come before the slot is freed: a one-shot left running would take on the settings and
    // position of the next source at this index.
    stopAll(id.index);
    s->used = false;
    s->clip.reset();
    freeSources_.push_back(id.index);
}

bool Mixer::isValid(MixerSourceId id) const {
    std::lock_guard lock(mutex_);
    return find(id) != nullptr;
}

AudioSourceSettings Mixer::setSettings(MixerSourceId id, const AudioSourceSettings& settings,
                                       std::string_view owner) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    // An unknown id stores nothing; the caller still gets its request sanitized, with the defaults
    // standing in for a NaN.
    if (!s) return settings.sanitized(AudioSourceSettings{}, owner);
    s->settings = settings.sanitized(s->settings, owner);
    return s->settings;
}

AudioSourceSettings Mixer::settings(MixerSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s ? s->settings : AudioSourceSettings{};
}

void Mixer::setClip(MixerSourceId id, AudioClipPtr clip) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->clip = std::move(clip);
}

void Mixer::setPosition(MixerSourceId id, Vec3 position) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->position = position;
}

void Mixer::setPositions(std::span<const MixerSourcePosition> positions) {
    std::lock_guard lock(mutex_);
    for (const MixerSourcePosition& p : positions)
        if (Source* s = find(p.id)) s->position = p.position;
}

void Mixer::setEnabled(MixerSourceId id, bool enabled) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    // Enabling a source that is enabled already must not restart its clip, so an unchanged state
    // ends here.
    if (!s || s->enabled == enabled) return;
    s->enabled = enabled;
    if (!enabled)
        stopAll(id.index);
    else if (s->settings.playOnEnable)
        startMain(*s);
}

// Restarts the one main voice in place, whether it is free, playing or paused. Without a clip
// nothing changes, so a voice still sounding an earlier clip goes on.
void Mixer::startMain(Source& s) {
    if (!s.enabled || !s.clip) return;
    s.main.clip = s.clip;
    s.main.position = 0;
    s.main.state = VoiceState::Playing;
}

// Drops clip references, so it belongs to the control calls and not to render(). The whole
// one-shot pool is searched because the sources share its slots.
void Mixer::stopAll(uint32_t sourceIndex) {
    Voice& main = sources_[sourceIndex].main;
    main.state = VoiceState::Free;
    main.position = 0;
    main.clip.reset();
    for (Voice& v : oneShots_) {
        if (v.state != VoiceState::Free && v.source == sourceIndex) {
            v.state = VoiceState::Free;
            v.clip.reset();
        }
    }
}

// Moves just the voices in the opposite state, so Free ones stay free and pausing twice changes
// nothing.
void Mixer::setPausedAll(uint32_t sourceIndex, bool paused) {
    const VoiceState from = paused ? VoiceState::Playing : VoiceState::Paused;
    const VoiceState to = paused ? VoiceState::Paused : VoiceState::Playing;
    Voice& main = sources_[sourceIndex].main;
    if (main.state == from) main.state = to;
    for (Voice& v : oneShots_)
        if (v.state == from && v.source == sourceIndex) v.state = to;
}

void Mixer::play(MixerSourceId id) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) startMain(*s);
}

void Mixer::playOneShot(MixerSourceId id, AudioClipPtr clip, float volumeScale) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s || !s->enabled || !clip) return;
    // Takes the first free slot; with none free, the scan ends on the lowest startOrder, the voice
    // started earliest, even if it is paused or belongs to another source.
    Voice* slot = &oneShots_.front();
    for (Voice& v : oneShots_) {
        if (v.state == VoiceState::Free) {
            slot = &v;
            break;
        }
        if (v.startOrder < slot->startOrder) slot = &v;
    }
    slot->clip = std::move(clip);
    slot->position = 0;
    slot->volumeScale = std::isnan(volumeScale) ? 1 : math::clamp01(volumeScale);
    slot->source = id.index;
    slot->startOrder = nextStartOrder_++;
    slot->state = VoiceState::Playing;
}

void Mixer::stop(MixerSourceId id) {
    std::lock_guard lock(mutex_);
    if (find(id)) stopAll(id.index);
}

void Mixer::pause(MixerSourceId id) {
    std::lock_guard lock(mutex_);
    if (find(id)) setPausedAll(id.index, true);
}

void Mixer::unPause(MixerSourceId id) {
    std::lock_guard lock(mutex_);
    if (find(id)) setPausedAll(id.index, false);
}

bool Mixer::isPlaying(MixerSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    if (!s) return false;
    if (s->main.state == VoiceState::Playing) return true;
    for (const Voice& v : oneShots_)
        if (v.state == VoiceState::Playing && v.source == id.index) return true;
    return false;
}

float Mixer::time(MixerSourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    if (!s || s->main.state == VoiceState::Free) return 0;
    return static_cast<float>(s->main.position / kAudioSampleRate);
}

void Mixer::setListener(Vec3 position, Vec3 right) {
    std::lock_guard lock(mutex_);
    listenerPosition_ = position;
    listenerRight_ = right;
}

void Mixer::setMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = checked(volume, master_, 0, 1, "master volume", "Mixer");
}

void Mixer::setGroupVolume(AudioGroup group, float volume) {
    std::lock_guard lock(mutex_);
    float& g = groups_[static_cast<int>(group)];
    g = checked(volume, g, 0, 1, "group volume", "Mixer");
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

float Mixer::groupVolume(AudioGroup group) const {
    std::lock_guard lock(mutex_);
    return groups_[static_cast<int>(group)];
}

int Mixer::sourceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(sources_.size() - freeSources_.size());
}

int Mixer::soundingVoiceCount() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Source& s : sources_)
        n += s.used && s.main.state == VoiceState::Playing;
    for (const Voice& v : oneShots_)
        n += v.state == VoiceState::Playing;
    return n;
}

bool Mixer::mixVoice(Voice& voice, const Source& source, bool loop, float* out, int frames) const {
    const AudioSourceSettings& set = source.settings;
    // Worked out once per call, so a changed volume takes effect at the next render() as a step,
    // not a ramp.
    const float gain = set.volume * voice.volumeScale * groups_[static_cast<int>(set.group)] * master_;
    const AudioClip& clip = *voice.clip;
    const int clipFrames = clip.frames();

    // A 2x2 matrix from the clip's (left, right) to the output's: the plain stereo part fades into a
    // mono, distance-attenuated, balance-panned part as the spatial blend rises.
    const float blend = set.spatialBlend;
    float panLeft = 0, panRight = 0;
    if (blend > 0) {
        const Vec3 offset = source.position - listenerPosition_;
        const float distance = offset.length();
        const float attenuation = distanceGain(set, distance);
        // The cosine of the angle between the source and the listener's right: 1 is hard right, -1
        // hard left. Almost on top of the listener there is no usable direction, so the source is
        // centred.
        const float side = distance > 1e-4f ? math::clamp(dot(offset, listenerRight_) / distance, -1, 1) : 0;
        // The far ear is turned down while the near one stays full: a side of 0.5 gives 0.5 left
        // and 1 right.
        panLeft = blend * attenuation * std::min(1.0f, 1 - side);
        panRight = blend * attenuation * std::min(1.0f, 1 + side);
    }
    const float direct = 1 - blend;
    float ll, lr, rl, rr;
    if (clip.channels() == 1) {
        ll = direct + panLeft, rr = direct + panRight, lr = rl = 0;
    } else {
        // The positional part hears the average of both channels. Fully spatial, hard right, at
        // attenuation 0.5: panRight is 0.5, so the right output gets 0.25 of each channel and the
        // left gets nothing.
        ll = direct + 0.5f * panLeft, lr = 0.5f * panLeft;
        rl = 0.5f * panRight, rr = direct + 0.5f * panRight;
    }
    ll *= gain, lr *= gain, rl *= gain, rr *= gain;

    const float* data = clip.data();
    const int stride = clip.channels();
    const int second = stride - 1; // offset of the right sample (0 for mono)
    const double step = set.pitch;
    double pos = voice.position;
    for (int f = 0; f < frames; ++f) {
        const int i = static_cast<int>(pos);
        // The frame to interpolate towards. At the last frame a loop blends into frame 0, while a
        // single play repeats the last frame rather than read past the data.
        const int j = i + 1 < clipFrames ? i + 1 : (loop ? 0 : i);
        const float t = static_cast<float>(pos - i);
        const float* a = data + i * stride;
        const float* b = data + j * stride;
        const float left = a[0] + (b[0] - a[0]) * t;
        const float right = a[second] + (b[second] - a[second]) * t;
        out[2 * f] += left * ll + right * lr;
        out[2 * f + 1] += left * rl + right * rr;
        pos += step;
        // Tested after the frame is written, so the last one is still heard. fmod() keeps the
        // fraction and copes with a step longer than the clip: with 2 frames, 1.5 + 3 = 4.5 wraps
        // to 0.5.
        if (pos >= clipFrames) {
            if (!loop) {
                voice.position = 0;
                return false;
            }
            pos = std::fmod(pos, static_cast<double>(clipFrames));
        }
    }
    voice.position = pos;
    return true;
}

// Jumps as far as can be done exactly, at most to the clip's end per turn, and otherwise takes
// single steps. A change to how mixVoice() moves or ends a voice has to be made here too.
bool Mixer::advanceVoice(Voice& voice, const Source& source, bool loop, int frames) {
    const double clipFrames = voice.clip->frames();
    const double step = source.settings.pitch; // a float: 24 significant bits
    double pos = voice.position;
    while (frames > 0) {
        // render() adds `step` once a frame. Every sum on the way is a whole multiple of the finer of the
        // lowest bits of `pos` and `step`; below 2^53 of those units each sum is exact, so adding many
        // steps at once lands on the very double the frame-by-frame sums reach.
        const double exactBelow = exactSumLimit(pos, step);
        const double end = pos + frames * step;
        if (!(end < exactBelow)) break; // a tiny pitch far into a long clip: frame by frame, below
        // A pitch of 0 leaves here, as `end` equals `pos`, so the division by `step` below does
        // not meet a 0.
        if (end < clipFrames) {
            voice.position = end;
            return true;
        }
        // The first frame whose sum reaches the end, as render() finds it.
        int reach = static_cast<int>(std::clamp(std::ceil((clipFrames - pos) / step), 1.0, double(frames)));
        // The quotient was rounded and may be a frame off, so both loops settle it with exact
        // products. At pos 0, step 1.5 and 10 clip frames the ceiling gives 7: 6 steps reach 9, 7
        // reach 10.5, and a loop goes on from 0.5.
        while (reach > 1 && pos + (reach - 1) * step >= clipFrames)
            --reach;
        while (pos + reach * step < clipFrames)
            ++reach;
        frames -= reach;
        if (!loop) {
            voice.position = 0;
            return false;
        }
        pos = std::fmod(pos + reach * step, clipFrames);
    }
    // Repeats mixVoice()'s own additions, rounding included, for the frames the jumps did not
    // cover.
    for (; frames > 0; --frames) {
        pos += step;
        if (pos >= clipFrames) {
            if (!loop) {
                voice.position = 0;
                return false;
            }
            pos = std::fmod(pos, clipFrames);
        }
    }
    voice.position = pos;
    return true;
}

void Mixer::advance(int frames) {
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sourcesInUse_; ++i) {
        Source& s = sources_[i];
        if (s.used && s.main.state == VoiceState::Playing &&
            !advanceVoice(s.main, s, s.settings.loop, frames))
            s.main.state = VoiceState::Free;
    }
    // No `used` test is needed for v.source, because removeSource() frees a source's one-shots
    // before its slot. One-shots play through once even when the source is set to loop.
    for (Voice& v : oneShots_) {
        if (v.state == VoiceState::Playing && !advanceVoice(v, sources_[v.source], false, frames))
            v.state = VoiceState::Free;
    }
}

void Mixer::render(float* out, int frames) {
    if (frames <= 0) return;
    std::memset(out, 0, sizeof(float) * 2 * static_cast<size_t>(frames));
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < sourcesInUse_; ++i) {
        Source& s = sources_[i];
        // A finished voice keeps its clip; the main thread releases it, so no clip is freed here.
        if (s.used && s.main.state == VoiceState::Playing &&
            !mixVoice(s.main, s, s.settings.loop, out, frames))
            s.main.state = VoiceState::Free;
    }
    for (Voice& v : oneShots_) {
        if (v.state == VoiceState::Playing && !mixVoice(v, sources_[v.source], false, out, frames))
            v.state = VoiceState::Free;
    }
    // Limits the finished sum, not each voice: two voices at 0.8 make 1.6, which comes out as 1.
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = math::clamp(out[i], -1, 1);
}

} // namespace gw
