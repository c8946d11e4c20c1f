/*
 * Keeps a cached copy of the comfort settings in step with the store and pushes it to the mixer,
 * UI and minimap. Both the frame start and values() go through refresh(), which compares store
 * revisions and does nothing when they match. The first frame start also registers a play
 * observer, which hands each reported sound to caption(). That looks the clip up in the caption
 * table, then filters it by setting, distance and direction.
 */
#include "common/ComfortSettings.h"

#include <cmath>
#include <string>

#include "common/CaptionTable.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/kits/minimap/MinimapSystem.h"
#include "platform/math/MathUtil.h"
#include "platform/store/SettingsSystem.h"
#include "platform/ui/Captions.h"
#include "platform/ui/UiSystem.h"

// The stored size indexes the scale table directly, so it must be 0..2; readComfort() ensures that
// by limiting the value to the key's range.
float ComfortValues::textScale() const {
    static constexpr float kScales[] = {0.85f, 1.0f, 1.3f};
    return kScales[(*this)[ComfortSetting::TextSize]];
}

ComfortValues readComfort(const gw::SettingsStore& store) {
    ComfortValues v;
    for (const ComfortKey& k : kComfortKeys) {
        v.values[static_cast<int>(k.setting)] = store.getIntInRange(k.key, k.defaultValue, k.min, k.max);
    }
    return v;
}

void writeComfort(gw::SettingsStore& store, ComfortSetting setting, std::int32_t value) {
    const ComfortKey& k = comfortKey(setting);
    store.setInt(k.key, value < k.min ? k.min : value > k.max ? k.max : value);
}

// An id of 0 means no observer was registered. The audio system is looked up with findSystem
// because it may already be gone; otherwise the observer must be removed, since its callback
// captures this object.
ComfortSystem::~ComfortSystem() {
    if (observer_ == 0) return;
    if (auto* audio = gw::Engine::current().findSystem<gw::AudioSystem>())
        audio->removePlayObserver(observer_);
}

const ComfortValues& ComfortSystem::values() {
    refresh();
    return values_;
}

void ComfortSystem::frameStart() {
    if (observer_ == 0)
        observer_ = gw::Engine::current().system<gw::AudioSystem>().addPlayObserver(
            [this](const gw::AudioSource& source, const gw::AudioClip& clip) { caption(source, clip); });
    refresh();
}

// The initial revision_ has all bits set, so the first call loads and applies the settings unless
// the store reports that same number.
void ComfortSystem::refresh() {
    const gw::SettingsStore& store = gw::settings();
    if (store.revision() == revision_) return;
    revision_ = store.revision();
    values_ = readComfort(store);
    apply();
}

void ComfortSystem::apply() {
    gw::Engine& engine = gw::Engine::current();
    gw::Mixer& mixer = engine.system<gw::AudioSystem>().mixer();
    mixer.setGroupVolume(gw::AudioGroup::Music, values_.fraction(ComfortSetting::MusicVolume));
    mixer.setGroupVolume(gw::AudioGroup::Effects, values_.fraction(ComfortSetting::EffectsVolume));
    mixer.setGroupVolume(gw::AudioGroup::Voices, values_.fraction(ComfortSetting::VoicesVolume));
    gw::UiSystem& ui = engine.system<gw::UiSystem>();
    ui.setTextScale(values_.textScale());
    ui.setHighContrast(values_.on(ComfortSetting::HighContrast));
    // The cast relies on the stored numbers 0..2 matching the order of the minimap's palette enum.
    engine.system<gw::MinimapSystem>().setPalette(
        static_cast<gw::MinimapPalette>(values_[ComfortSetting::MarkerPalette]));
}

namespace {

// Where a sound lies for the listener: "Ahead", "Right", "Behind" or "Left"; distance in metres.
struct Bearing {
    const char* word;
    float distance;
    float angle; ///< degrees off the view, 0..180
};

Bearing bearingOf(const gw::AudioSource& source) {
    const gw::AudioListener* listener = gw::Engine::current().system<gw::AudioSystem>().listener();
    // Without a listener or a place in the world, distance 0 passes every reach test, but angle 0
    // fails the behind test, so such footsteps get no caption.
    if (!listener || source.spatialBlend() <= 0) return {"Nearby", 0, 0};
    const gw::Transform& ears = listener->transform();
    const gw::Vec3 d = source.transform().position() - ears.position();
    const float ahead = gw::dot(d, ears.forward()), side = gw::dot(d, ears.right());
    // Zero is straight ahead and positive is to the right: 1 m ahead and 2 m right gives about 63
    // degrees, "Right".
    const float angle = std::atan2(side, ahead) * gw::math::kRad2Deg;
    const float off = std::fabs(angle);
    const char* word = off <= 45 ? "Ahead" : off >= 135 ? "Behind" : angle > 0 ? "Right" : "Left";
    return {word, d.length(), off};
}

} // namespace

void ComfortSystem::caption(const gw::AudioSource& source, const gw::AudioClip& clip) {
    const CaptionEntry* entry = findCaption(clip.name());
    if (!entry) return;
    // Going through values() picks up a setting written earlier in the same frame.
    const ComfortValues& v = values();
    gw::CaptionSystem& captions = gw::Engine::current().system<gw::CaptionSystem>();
    if (entry->kind == CaptionKind::Voice) {
        // A voice in the world is a person: their name; a flat one (a radio reply) gets the role.
        if (v.on(ComfortSetting::VoiceCaptions))
            captions.show(source.spatialBlend() > 0 ? std::string_view(source.object().name()) : entry->role,
                          entry->text);
        return;
    }
    if (!v.on(ComfortSetting::SoundCaptions)) return;
    const Bearing b = bearingOf(source);
    switch (entry->kind) {
    case CaptionKind::Gunfire:
        if (b.distance > kGunfireReach) return;
        break;
    case CaptionKind::Footsteps:
        // The behind test starts at 110 degrees but the word "Behind" at 135, so footsteps at 120
        // degrees are captioned "Left" or "Right".
        if (b.distance > kFootstepsReach || b.angle < kBehindAngle) return;
        break;
    case CaptionKind::Alarm:
    // Voices have already returned above; the case only completes the switch.
    case CaptionKind::Voice:
        break;
    }
    captions.show(b.word, entry->text);
}
