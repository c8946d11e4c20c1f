#pragma once
// A particle emitter: particles leave the object's position inside a cone about its forward axis, fly
// in world space under a share of gravity, and die at the end of their lifetime. With collisions on,
// each particle's step is a line cast against `collisionMask` (triggers and the emitter's own object
// ignored); a particle that hits dies, and every active and enabled ParticleCollisionReceiver on the
// emitter's object is told once per step for each object its particles hit. Stepped on game time after
// the late per-frame calls; the particle pool is sized once, to `maxParticles`.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vector.h"

namespace gw {

class Object;
class RenderSystem;

class ParticleCollisionReceiver {
  public:
    virtual void onParticleCollision(Object& other) = 0;

  protected:
    ~ParticleCollisionReceiver() = default;
};

struct ParticleSettings {
    float emissionRate = 10;   ///< particles per second [Limit: >= 0]
    float startSpeed = 5;      ///< metres per second
    float startLifetime = 5;   ///< seconds [Limit: > 0]
    float coneAngle = 25;      ///< half-angle about forward, degrees [Limit: 0..180]
    float gravityModifier = 0; ///< share of 9.81 m/s^2 downwards
    int maxParticles = 1000;   ///< [Limit: >= 0]; the pool is reserved for it when the emitter wakes
    bool emitting = true;
    bool collides = false;
    std::uint32_t collisionMask = 0xffffffffu;
    // How the window build draws each particle: a soft camera-facing sprite this wide (metres) in this
    // colour, fading out over its lifetime.
    float particleSize = 0.25f;
    Color particleColor{1, 1, 1, 0.8f};
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 0;
};

class ParticleSystem : public Component {
  public:
    explicit ParticleSystem(ParticleSettings settings = {}) : settings_(settings) {}
    ~ParticleSystem() override;
    const char* typeName() const override { return "ParticleSystem"; }

    ParticleSettings& settings() { return settings_; }
    const ParticleSettings& settings() const { return settings_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // Emits `count` particles now (within the pool).
    void emit(int count);
    void clear() { particles_.clear(); }
    // One step of `dt` game seconds (the RenderSystem calls it every frame).
    void simulate(float dt);

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class RenderSystem;
    void deliverHits();

    ParticleSettings settings_;
    std::vector<Particle> particles_;
    std::vector<Object*> hitScratch_; // objects hit this step, each once
    float emitDebt_ = 0;              // fraction of a particle owed by the emission rate
    RenderSystem* system_ = nullptr;
    std::size_t systemSlot_ = 0; // its place in the system's list while registered
};

} // namespace gw
