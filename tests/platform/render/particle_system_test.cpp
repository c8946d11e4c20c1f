/*
 * Builds a particle emitter in the engine fixture, steps simulated time and reads the live
 * particles back. Settings are given at creation and can be changed while the emitter runs; tests
 * that need exact counts first stop steady emission and call emit() themselves. Collisions come
 * back through a receiver placed on the emitter's own object, which notes the name of whatever was
 * hit.
 */
#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "support/EngineFixture.h"

namespace gw {
namespace {

class HitRecorder : public Behaviour, public ParticleCollisionReceiver {
  public:
    void onParticleCollision(Object& other) override { hits.push_back(other.name()); }
    std::vector<std::string> hits;
};

class ParticleSystemTest : public test::EngineFixture {
  protected:
    ParticleSystem& emitter(ParticleSettings s) {
        Object& o = create("emitter");
        o.addComponent<SphereCollider>(0.5f); // its own collider is never hit
        return o.addComponent<ParticleSystem>(s);
    }
};

TEST_F(ParticleSystemTest, EmitsAtTheRateLivesItsLifetimeAndStaysInThePool) {
    ParticleSettings s;
    s.emissionRate = 30;
    s.startLifetime = 0.5f;
    s.maxParticles = 100;
    ParticleSystem& ps = emitter(s);
    stepSeconds(0.25f);
    // 30 a second for 0.25 s makes 7.5, so 6 to 8 live particles pass.
    EXPECT_NEAR(static_cast<int>(ps.particles().size()), 7, 1);
    stepSeconds(1.0f); // steady state: rate x lifetime
    EXPECT_NEAR(static_cast<int>(ps.particles().size()), 15, 1);
    for (const Particle& p : ps.particles())
        EXPECT_LT(p.age, 0.5f);

    // With the rate at zero only the burst adds particles, and the request for 500 stops at the
    // pool's 100.
    ps.settings().emissionRate = 0;
    ps.emit(500);
    EXPECT_EQ(ps.particles().size(), 100u);
}

TEST_F(ParticleSystemTest, ConeAndSpeedShapeTheVelocity) {
    ParticleSettings s;
    s.emitting = false;
    s.coneAngle = 10;
    s.startSpeed = 4;
    ParticleSystem& ps = emitter(s);
    ps.transform().setRotation(Quat::euler(0, 90, 0)); // forward is +X
    ps.emit(50);
    for (const Particle& p : ps.particles()) {
        EXPECT_NEAR(p.velocity.length(), 4.0f, 1e-4f);
        // The extra hundredth of a degree leaves room for rounding at the cone's edge.
        EXPECT_LE(angleBetween(p.velocity, Vec3::right()), 10.01f);
    }
}

TEST_F(ParticleSystemTest, HitsAreReportedOncePerObjectPerStepAndKillTheParticle) {
    ParticleSettings s;
    s.emitting = false;
    // No spread: the five fly along one line and reach the wall in the same step, so one report
    // covers them all.
    s.coneAngle = 0;
    s.startSpeed = 60; // one metre per frame
    s.collides = true;
    ParticleSystem& ps = emitter(s);
    auto& recorder = ps.object().addComponent<HitRecorder>();
    Object& wall = create("Wall");
    wall.transform().setPosition({0, 0, 3.5f});
    wall.addComponent<BoxCollider>(Vec3{4, 4, 0.2f});
    Object& ignored = create("Ignored");
    ignored.setLayer(6);
    ignored.transform().setPosition({0, 0, 1.5f});
    ignored.addComponent<BoxCollider>(Vec3{4, 4, 0.2f});
    // Clears bit 6, so the nearer box at z 1.5 is passed over and the wall at z 3.5 is the first
    // hit.
    ps.settings().collisionMask = ~(1u << 6);

    ps.emit(5);
    stepFrames(5);
    EXPECT_EQ(recorder.hits, (std::vector<std::string>{"Wall"}));
    EXPECT_TRUE(ps.particles().empty());

    // Collisions off: they fly through.
    ps.settings().collides = false;
    ps.emit(1);
    stepFrames(5);
    EXPECT_EQ(recorder.hits.size(), 1u);
    // Five frames of about a metre each carry it past the wall at z 3.5.
    EXPECT_GT(ps.particles().at(0).position.z, 4.0f);
}

TEST_F(ParticleSystemTest, FrozenAtTimeScaleZeroAndStillWhileDisabled) {
    ParticleSettings s;
    s.emissionRate = 60;
    ParticleSystem& ps = emitter(s);
    stepFrames(3);
    const std::size_t count = ps.particles().size();
    const Vec3 at = ps.particles().at(0).position;
    // No time passes at scale zero, so neither emission, ageing nor movement may change anything.
    engine.setTimeScale(0);
    stepFrames(3);
    EXPECT_EQ(ps.particles().size(), count);
    EXPECT_EQ(ps.particles().at(0).position, at);
    engine.setTimeScale(1);
    ps.setEnabled(false);
    stepFrames(3);
    EXPECT_EQ(ps.particles().size(), count);
}

} // namespace
} // namespace gw
