#pragma once
// The comfort settings at work: read from the store (keys in ComfortKeys.h), cached, and applied to
// the platform: mixer group volumes, the UI's text scale and contrast, the minimap's palette, and the
// captions of voice lines and meaningful sounds heard through any audio source. The camera and the
// look component take theirs from here (CameraControl). A store write (the comfort panel, the
// console's `set`) takes effect from the next frame.
#include <array>
#include <cstdint>

#include "common/ComfortKeys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/EngineSystem.h"

namespace gw {
class AudioClip;
class AudioSource;
class SettingsStore;
} // namespace gw

struct ComfortValues {
    std::array<std::int32_t, kComfortSettingCount> values{};

    std::int32_t operator[](ComfortSetting s) const { return values[static_cast<int>(s)]; }
    bool on(ComfortSetting s) const { return (*this)[s] != 0; }
    float fraction(ComfortSetting s) const { return static_cast<float>((*this)[s]) / 100.0f; }
    float textScale() const; ///< 0.85, 1 or 1.3 for small, normal, large
};

// Every setting from the store; out-of-range values read as the nearest limit, with an error line.
ComfortValues readComfort(const gw::SettingsStore& store);
// Stores one setting, clamped to its range.
void writeComfort(gw::SettingsStore& store, ComfortSetting setting, std::int32_t value);

class ComfortSystem : public gw::EngineSystem {
  public:
    ~ComfortSystem() override;

    // The current values (re-read when the store has changed since the last look).
    const ComfortValues& values();

    void frameStart() override;

    // The caption for one play request (the audio system's observer calls this).
    void caption(const gw::AudioSource& source, const gw::AudioClip& clip);

  private:
    void refresh();
    void apply();

    ComfortValues values_;
    std::uint64_t revision_ = ~std::uint64_t{0}; ///< the store's revision values_ came from
    gw::AudioSystem::PlayObserverId observer_ = 0;
};
