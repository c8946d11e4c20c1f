/*
 * Creates a source on the first shot and another on the first impact, then reuses them for
 * one-shot playback. While a handle is set, the shooter passed in is not used to make a new
 * source, so one GunSounds serves one shooter.
 */
#include "platform/kits/shooter/GunSounds.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"

namespace gw {
namespace {

// Shots carry across a street block; impacts are heard close by only.
constexpr float kShotFullUntil = 3, kShotReach = 80;
constexpr float kImpactFullUntil = 1, kImpactReach = 25;

AudioSource& makeSource(Object& holder, float fullUntil, float reach) {
    AudioSource& source = holder.addComponent<AudioSource>();
    // Edits a copy, so settings not named here keep the source's own values.
    AudioSourceSettings s = source.settings();
    s.spatialBlend = 1;
    s.minDistance = fullUntil;
    s.maxDistance = reach;
    s.rollOff = AudioRollOff::Logarithmic;
    s.group = AudioGroup::Effects;
    source.setSettings(s);
    return source;
}

} // namespace

void GunSounds::playShot(Object& shooter, bool silenced) {
    if (!shot_) shot_ = makeSource(shooter, kShotFullUntil, kShotReach);
    shot_->playOneShot(silenced ? synth::silencedGunShot() : synth::gunShot());
}

void GunSounds::playImpact(Object& shooter, Vec3 point, bool flesh) {
    // Needs its own child object: moving a source that sits on the shooter would move the shooter.
    if (!impact_)
        impact_ = makeSource(Engine::current().createObject("Impact Sound", &shooter.transform()),
                             kImpactFullUntil, kImpactReach);
    impact_->transform().setPosition(point);
    impact_->playOneShot(flesh ? synth::bulletHitFlesh() : synth::bulletHitWall());
}

} // namespace gw
