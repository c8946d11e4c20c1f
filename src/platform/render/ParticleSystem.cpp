/*
 * Emits, moves and retires particles in one pooled vector. simulate() first emits what the rate
 * owes, then steps every particle, the new ones included, and gathers the distinct objects hit;
 * deliverHits() tells the receivers at the end. Registration with the RenderSystem follows
 * enabling and disabling.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"

namespace gw {

ParticleSystem::~ParticleSystem() {
    // system_ is null here if onDisable() already took the emitter out or the RenderSystem went
    // first.
    if (system_) system_->remove(system_->particles_, *this);
}

void ParticleSystem::awake() {
    particles_.reserve(static_cast<std::size_t>(std::max(settings_.maxParticles, 0)));
    hitScratch_.reserve(8);
}

void ParticleSystem::onEnable() {
    RenderSystem& system = engine().system<RenderSystem>();
    system.add(system.particles_, *this);
}

void ParticleSystem::onDisable() {
    if (system_) system_->remove(system_->particles_, *this);
}

void ParticleSystem::emit(int count) {
    const Transform& t = transform();
    const Vec3 origin = t.position();
    const Quat rotation = t.rotation();
    Random& random = engine().random();
    const float cosCone = std::cos(math::clamp(settings_.coneAngle, 0.0f, 180.0f) * math::kDeg2Rad);
    // Negative when the limit was lowered below the live count; the loop then emits nothing.
    const int room = std::max(settings_.maxParticles, 0) - static_cast<int>(particles_.size());
    for (int i = 0; i < std::min(count, room); ++i) {
        // Uniform over the cone's cap of the unit sphere.
        const float cosTheta = math::lerpUnclamped(1.0f, cosCone, random.value());
        // Rounding could push the difference just below zero, and its root would be NaN.
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = random.value() * 2.0f * math::kPi;
        const Vec3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
        Particle& p = particles_.emplace_back();
        p.position = origin;
        p.velocity = rotation * local * settings_.startSpeed;
        p.lifetime = std::max(settings_.startLifetime, 1e-3f);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt <= 0) return; // frozen with the game clock
    if (settings_.emitting && settings_.emissionRate > 0) {
        // At 10 per second and a step of 0.25 the debt is 2.5: two are emitted and 0.5 carries
        // over, so the next step emits three. Particles the full pool refuses are not owed again.
        emitDebt_ += settings_.emissionRate * dt;
        const float whole = std::floor(emitDebt_);
        emitDebt_ -= whole;
        emit(static_cast<int>(whole));
    }
    PhysicsWorld* world = nullptr;
    if (settings_.collides && !particles_.empty()) {
        PhysicsSystem& physics = engine().system<PhysicsSystem>();
        physics.syncTransforms();
        world = &physics.world();
    }
    hitScratch_.clear();
    const Vec3 gravity{0, -9.81f * settings_.gravityModifier, 0};
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        bool dies = p.age >= p.lifetime;
        if (!dies) {
            // Velocity changes before position, so the move already includes this step's gravity.
            p.velocity += gravity * dt;
            const Vec3 next = p.position + p.velocity * dt;
            RaycastHit hit;
            Object* other = nullptr;
            if (world && world->linecast(p.position, next, settings_.collisionMask, hit))
                other = hit.object();
            if (other && other != &object()) {
                if (std::find(hitScratch_.begin(), hitScratch_.end(), other) == hitScratch_.end())
                    hitScratch_.push_back(other);
                dies = true;
            } else {
                p.position = next;
            }
        }
        if (dies) {
            // The last particle fills the gap and `i` stays, so that one is stepped next; order is
            // not kept.
            particles_[i] = particles_.back();
            particles_.pop_back();
        } else {
            ++i;
        }
    }
    // After the walk, because a callback may emit or clear particles and so invalidate `p`.
    deliverHits();
}

void ParticleSystem::deliverHits() {
    Object& self = object();
    for (Object* other : hitScratch_) {
        // By index with the size read again, as a callback may add components.
        for (std::size_t i = 0; i < self.components().size(); ++i) {
            Component* c = self.components()[i].get();
            auto* receiver = dynamic_cast<ParticleCollisionReceiver*>(c);
            if (receiver && c->isActiveAndEnabled())
                engine().guarded(c, "onParticleCollision",
                                 [receiver, other] { receiver->onParticleCollision(*other); });
        }
    }
}

} // namespace gw
