#pragma once
// What a gun sounds like: the shot, from an audio source on the shooter (muffled for a silenced gun),
// and the bullet's impact at the hit point, from a child of the shooter moved there for each hit (flesh
// on whatever can be hurt, a strike on anything else). Both sources are made on first use, so a gun
// that never fires adds nothing to the scene. The caption and trace observers hear both as any source.
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"

namespace gw {

class AudioSource;
class Object;

class GunSounds {
  public:
    void playShot(Object& shooter, bool silenced);
    // `flesh`: the hit object (or a parent) takes damage.
    void playImpact(Object& shooter, Vec3 point, bool flesh);

  private:
    Handle<AudioSource> shot_;
    Handle<AudioSource> impact_;
};

} // namespace gw
