#pragma once
// What shots leave in the world for a moment, for the window build to draw: muzzle flashes, tracers,
// impact puffs (grey dust on walls and the ground, orange sparks on metal, red mist on people) and
// bullet holes that fade out after 10 s. Nothing is kept unless a backend that draws switched the
// effects on (setShown): a headless run pays one lookup per shot and no more. They age with game time
// (a pause freezes them) and draw their own random numbers, so they never shift the game's.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Handle.h"
#include "platform/core/Random.h"
#include "platform/math/Vector.h"

namespace gw {

class Engine;
class Object;

enum class ImpactKind { Dust, Sparks, Blood };

struct EffectParticle {
    Vec3 position, velocity;
    float age = 0, lifetime = 1;
    float startSize = 0.1f, endSize = 0.3f; ///< metres across
    Color color;
    ImpactKind kind = ImpactKind::Dust;
};

struct BulletHole {
    Vec3 position, normal; ///< in the surface's space when it rides on one, else in the world
    float age = 0;
    Handle<Object> surface; ///< what it was shot into (empty: nothing that moves)
    bool onSurface = false;
};

struct Tracer {
    Vec3 from, to;
    float age = 0;
};

struct MuzzleFlash {
    Vec3 position;
    float age = 0;
    float size = 0.35f;
};

// A flash as a light on its surroundings: full at the shot, out at the end of the flash.
struct FlashLight {
    Vec3 position;
    float strength = 1; ///< 0..1
};

class EffectsSystem : public EngineSystem {
  public:
    static constexpr float kFlashSeconds = 0.05f;
    static constexpr float kTracerSeconds = 0.06f;
    static constexpr float kHoleSeconds = 10;
    static constexpr float kHoleFadeSeconds = 3; ///< the last seconds of a hole, fading out
    static constexpr std::size_t kMaxParticles = 800;
    static constexpr std::size_t kMaxHoles = 96; ///< the oldest go first

    void setShown(bool shown);
    bool shown() const { return shown_; }
    // Share of the puffs' particles emitted (the quality's), 0..1.
    void setDensity(float share) { density_ = share < 0 ? 0 : share > 1 ? 1 : share; }

    // A shot: the flash at the muzzle, and with `tracer` a streak from the muzzle to where it ended.
    void shot(Vec3 muzzle, Vec3 end, bool tracer);
    // A bullet striking at `point` on a surface facing `normal`: a puff of its kind and, where it does
    // not strike flesh, a hole, which rides on `surface` when given (a car drives off with it) and goes
    // with it.
    void impact(Vec3 point, Vec3 normal, ImpactKind kind, Object* surface = nullptr);

    const std::vector<EffectParticle>& particles() const { return particles_; }
    const std::vector<BulletHole>& holes() const { return holes_; }
    const std::vector<Tracer>& tracers() const { return tracers_; }
    const std::vector<MuzzleFlash>& flashes() const { return flashes_; }
    // Where a hole is now, in the world; false while its surface is inactive or once it is gone.
    static bool place(const BulletHole& hole, Vec3& position, Vec3& normal);
    // Opacity of a hole of that age: 1, then down to 0 over its last seconds.
    static float holeOpacity(float age);
    // The live flashes nearest `eye` as lights, nearest first, as many as `out` holds; how many.
    std::size_t flashLights(Vec3 eye, std::span<FlashLight> out) const;

    void afterLateUpdate(float dt) override;
    void sceneUnloaded(Scene& scene) override;

  private:
    void clear();
    bool shown_ = false;
    float density_ = 1;
    Random random_{0x5eedf00dULL};
    std::vector<EffectParticle> particles_;
    std::vector<BulletHole> holes_;
    std::vector<Tracer> tracers_;
    std::vector<MuzzleFlash> flashes_;
};

// The effects of `engine` when they are shown, else null.
EffectsSystem* shownEffects(const Engine& engine);
// What a strike on `hit` throws up: blood on what can be hurt (`flesh`), sparks on metal (an object whose
// first material is named Metal, Vault, Tyre or Car...), dust on everything else.
ImpactKind impactKindOf(const Object* hit, bool flesh);

} // namespace gw
