#pragma once
// The engine's audio: owns the mixer, keeps source and listener poses current after the late
// per-frame calls, and (headless) renders each frame's real time of sound into a capture ring that
// tests read as what a player would hear, or, when nobody listens, only moves the voices on as that
// rendering would. Sound runs on real time, so a paused game still plays.
#include "platform/audio/AudioCapture.h"
#include "platform/audio/Mixer.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Random.h"

#include <functional>
#include <vector>

namespace gw {

class AudioSource;
class AudioListener;

enum class AudioOutput {
    Capture, // the frame renders into capture(): tests and recorded runs
    Silent,  // the frame advances the voices as Capture would and makes no samples: headless play
    Device,  // a sound device's thread pulls from mixer().render(); frames only push poses
};

class AudioSystem : public EngineSystem {
  public:
    AudioSystem();

    Mixer& mixer() { return mixer_; }
    AudioCapture& capture() { return capture_; }
    AudioOutput output() const { return output_; }
    void setOutput(AudioOutput output);

    // The listener in use: the first enabled one, or null.
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

    void afterLateUpdate(float dt) override;

    // Told of every play request an active, enabled source makes (play and one-shots), with the clip
    // it starts: captions hook in here without the callers knowing. Observers run in the order added;
    // one added or removed during a call takes effect from the next.
    using PlayObserver = std::function<void(const AudioSource& source, const AudioClip& clip)>;
    using PlayObserverId = int;
    PlayObserverId addPlayObserver(PlayObserver observer);
    void removePlayObserver(PlayObserverId id);

    // Draws for how sounds vary (which of several lines, at what pitch): a sequence of its own, seeded
    // from the engine's seed on first use, so what is heard never shifts the game's own random draws.
    Random& variety();

  private:
    friend class AudioSource;
    friend class AudioListener;
    void addSource(AudioSource& source);
    void removeSource(AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);
    void notifyPlay(const AudioSource& source, const AudioClip& clip);

    Mixer mixer_;
    AudioCapture capture_;
    AudioOutput output_ = AudioOutput::Capture;
    std::vector<AudioSource*> sources_;          // registered (woken, not destroyed)
    std::vector<AudioListener*> listeners_;      // enabled, in enable order
    std::vector<float> scratch_;                 // one render chunk, sized once
    std::vector<MixerSourcePosition> positions_; // this frame's, handed to the mixer at once
    double pendingFrames_ = 0;                   // fraction of a frame carried to the next engine frame
    struct Observer {
        PlayObserverId id;
        PlayObserver call;
    };
    std::vector<Observer> observers_;
    std::vector<Observer> addedObservers_;
    PlayObserverId nextObserver_ = 1;
    bool notifying_ = false;
    Random variety_;
    bool varietySeeded_ = false;
};

} // namespace gw
