#pragma once
// The software mixer: a fixed pool of sources, each with a main voice (its current clip) and any number
// of overlapping one-shot voices from a shared pool, mixed to interleaved stereo float at 48 kHz.
//
// Threads: every call may come from any thread; one mutex guards the state. The window backend calls
// render() from the device's callback thread while the game changes sources on the main thread.
// render() never allocates and never frees a clip: voices keep their clip alive until the main thread
// reuses or stops them.
#include "platform/audio/AudioClip.h"
#include "platform/math/Vector.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

namespace gw {

enum class AudioGroup { Music, Effects, Voices };
inline constexpr int kAudioGroupCount = 3;

enum class AudioRollOff {
    Logarithmic, // minDistance / distance, silent from maxDistance on
    Linear,      // full up to minDistance, falling in a straight line to silence at maxDistance
};

// Everything about a source except its clip, position and play state.
struct AudioSourceSettings {
    float volume = 1;        ///< [0, 1]
    float pitch = 1;         ///< playback rate, [0, 3]; 2 plays an octave up in half the time
    float spatialBlend = 0;  ///< [0, 1]: 0 plain stereo at equal loudness everywhere, 1 fully 3D
    float dopplerLevel = 1;  ///< [0, 5]; kept for the game's settings, the mixer applies no shift
    float minDistance = 1;   ///< metres, >= 0
    float maxDistance = 500; ///< metres, >= minDistance
    AudioRollOff rollOff = AudioRollOff::Logarithmic;
    bool loop = false;
    bool playOnEnable = false; ///< enabling the source restarts its current clip
    // No effect chain, listener effects or reverb zones exist; the flags are kept for the game.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool bypassReverbZones = false;
    AudioGroup group = AudioGroup::Effects;

    // The settings with every value brought into its range; a NaN keeps `previous`'s value, with an
    // error line naming `owner`.
    AudioSourceSettings sanitized(const AudioSourceSettings& previous, std::string_view owner) const;
};

// Generation-checked: a removed source's id stops working, even if its slot is reused.
struct MixerSourceId {
    uint32_t index = 0;
    uint32_t generation = 0; ///< 0 is never valid
    explicit operator bool() const { return generation != 0; }
    bool operator==(const MixerSourceId&) const = default;
};

struct MixerSourcePosition {
    MixerSourceId id;
    Vec3 position;
};

class Mixer {
  public:
    struct Limits {
        int sources = 512;      ///< registered sources at once
        int oneShotVoices = 64; ///< overlapping one-shots at once; the oldest gives way
    };

    Mixer() : Mixer(Limits{}) {}
    explicit Mixer(Limits limits);

    // A new enabled, stopped source. An empty id (and an error line) when the pool is full.
    MixerSourceId addSource(const AudioSourceSettings& settings = {});
    // Stops its voices; the id becomes invalid. Unknown ids are ignored.
    void removeSource(MixerSourceId id);
    bool isValid(MixerSourceId id) const;

    // Stores the settings, sanitized (see there), and returns what was stored. The main voice and the
    // one-shots follow them at once.
    AudioSourceSettings setSettings(MixerSourceId id, const AudioSourceSettings& settings,
                                    std::string_view owner = "audio source");
    AudioSourceSettings settings(MixerSourceId id) const;
    // The clip that play() starts. A voice already playing keeps the clip it started with.
    void setClip(MixerSourceId id, AudioClipPtr clip);
    void setPosition(MixerSourceId id, Vec3 position);
    // Many at once, under one lock (a frame's worth of moving sources).
    void setPositions(std::span<const MixerSourcePosition> positions);
    // Disabling stops every voice of the source and makes it ignore play requests; enabling restarts
    // the current clip when playOnEnable is set.
    void setEnabled(MixerSourceId id, bool enabled);

    // Starts the current clip from the beginning (also when it is playing or paused). Nothing without a
    // clip or while disabled.
    void play(MixerSourceId id);
    // Sounds `clip` once at volume * volumeScale (clamped to [0, 1]), overlapping whatever plays; the
    // current clip and the main voice are left alone.
    void playOneShot(MixerSourceId id, AudioClipPtr clip, float volumeScale = 1);
    // Ends the main voice (position back to 0) and every one-shot of the source.
    void stop(MixerSourceId id);
    // Holds every voice of the source where it is; unPause() continues them.
    void pause(MixerSourceId id);
    void unPause(MixerSourceId id);
    // True while the main voice or a one-shot of the source is sounding (not paused).
    bool isPlaying(MixerSourceId id) const;
    // Play position of the main voice in seconds of its clip (kept while paused, 0 when stopped).
    float time(MixerSourceId id) const;

    // The listener's pose: 3D sources are attenuated by distance from `position` and panned along
    // `right` (a unit vector).
    void setListener(Vec3 position, Vec3 right);
    void setMasterVolume(float volume);                  ///< [0, 1]
    void setGroupVolume(AudioGroup group, float volume); ///< [0, 1]
    float masterVolume() const;
    float groupVolume(AudioGroup group) const;

    // Mixes `frames` frames of interleaved stereo into `out` (overwriting it) and advances every voice.
    // Output is clamped to [-1, 1].
    void render(float* out, int frames);
    // Advances every voice by `frames` frames exactly as render() would (the same voices end on the same
    // frame, the same play positions to the bit), making no samples: for runs that nobody listens to.
    void advance(int frames);

    int sourceCount() const;
    int soundingVoiceCount() const;

  private:
    enum class VoiceState : uint8_t { Free, Playing, Paused };
    struct Voice {
        AudioClipPtr clip;
        double position = 0; // frames into the clip
        float volumeScale = 1;
        uint32_t source = 0;
        uint64_t startOrder = 0;
        VoiceState state = VoiceState::Free;
    };
    struct Source {
        uint32_t generation = 0;
        bool used = false;
        bool enabled = true;
        AudioSourceSettings settings;
        AudioClipPtr clip;
        Vec3 position;
        Voice main;
    };

    Source* find(MixerSourceId id);
    const Source* find(MixerSourceId id) const;
    void startMain(Source& source);
    void stopAll(uint32_t sourceIndex);
    void setPausedAll(uint32_t sourceIndex, bool paused);
    // Adds one voice's samples to `out`; returns false when a non-looping voice reached its end.
    bool mixVoice(Voice& voice, const Source& source, bool loop, float* out, int frames) const;
    // The same for advance(): moves the voice on without reading its samples.
    static bool advanceVoice(Voice& voice, const Source& source, bool loop, int frames);

    mutable std::mutex mutex_;
    std::vector<Source> sources_;
    std::vector<Voice> oneShots_;
    std::vector<uint32_t> freeSources_;
    std::size_t sourcesInUse_ = 0; // no source at or past this index was ever added: the walks stop here
    uint64_t nextStartOrder_ = 1;
    Vec3 listenerPosition_;
    Vec3 listenerRight_{1, 0, 0};
    float master_ = 1;
    float groups_[kAudioGroupCount] = {1, 1, 1};
};

} // namespace gw
