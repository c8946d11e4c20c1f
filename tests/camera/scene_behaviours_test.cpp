/*
 * Runs small scene components inside a test engine and checks what they leave behind after a set
 * number of frames. Each test builds its objects, adds the component, steps the engine and then
 * reads transforms, a material property or the log. Expected values follow from stepped time at 60
 * frames a second, so the number of frames stepped is part of each expectation. The log keeps its
 * lines between steps, so a test that looks for a repeated message has to clear it first.
 */
#include "platform/math/MathExpect.h"
#include <gtest/gtest.h>

#include "camera/CameraFollowRotate.h"
#include "camera/ClockAnimator.h"
#include "camera/ParticleCollisionDetect.h"
#include "camera/SkyRotation.h"
#include "camera/Test2.h"
#include "camera/TranslateParticle.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace {

using namespace gw;

using SceneBehavioursTest = test::EngineFixture;

TEST_F(SceneBehavioursTest, FollowCameraWithoutTargetWarnsEveryFrameAndStaysPut) {
    Object& o = create("Follower");
    o.transform().setPosition({1, 2, 3});
    auto& follow = o.addComponent<CameraFollowRotate>();
    stepFrames(3);
    int warnings = 0;
    for (const LogLine& line : log.lines())
        warnings += line.level == LogLevel::Warning && line.text == "Missing target ref !";
    EXPECT_EQ(warnings, 3);
    EXPECT_TRUE(test::near(o.transform().position(), {1, 2, 3}));

    // A target destroyed later reads as missing again.
    Object& target = create("Target");
    follow.target = target;
    // One frame with a live target comes first, so the warning checked below can only come from
    // its destruction.
    stepFrames(1);
    engine.destroy(target);
    // The three earlier warnings are still in the log and would satisfy the check on their own.
    log.clear();
    stepFrames(1);
    EXPECT_TRUE(log.contains("Missing target ref !"));
}

TEST_F(SceneBehavioursTest, FollowCameraKeepsItsOffsetInTheChosenSpace) {
    struct Case {
        Space space;
        bool lookAt;
        Vec3 position;
    };
    // Target at (10, 0, 0) turned 90 degrees to the right: its local back is world -X.
    const Case cases[] = {{Space::Self, true, {5, 2, 0}}, {Space::World, false, {10, 2, -5}}};
    for (const Case& c : cases) {
        Object& target = create("Target");
        target.transform().setPosition({10, 0, 0});
        target.transform().setEulerAngles({0, 90, 0});
        Object& o = create("Follower");
        auto& follow = o.addComponent<CameraFollowRotate>();
        follow.target = target;
        follow.offsetPosition = {0, 2, -5};
        follow.offsetPositionSpace = c.space;
        follow.lookAt = c.lookAt;
        stepFrames(1);
        EXPECT_TRUE(test::near(o.transform().position(), c.position));
        // With lookAt the follower faces the target from its new place, along (5, -2, 0) in the
        // first case; without it, it takes on the target's own forward.
        const Vec3 expectedForward = c.lookAt ? (target.transform().position() - c.position).normalized()
                                              : target.transform().forward();
        EXPECT_TRUE(test::near(o.transform().forward(), expectedForward));
    }
}

TEST_F(SceneBehavioursTest, SkyTurnsWithScaledGameTimeAndStopsAtTimeScaleZero) {
    auto sky = std::make_shared<Material>("Sky");
    renderSettings().skybox = sky;
    auto& rotation = create("Sky").addComponent<SkyRotation>();
    rotation.rotationSpeed = 3;
    stepSeconds(2);
    EXPECT_NEAR(sky->getFloat("_Rotation"), static_cast<float>(engine.time().time) * 3, 1e-4f);
    // 2 seconds at speed 3 make 6 degrees; the tolerance of 0.1 leaves room for about two frames
    // of time.
    EXPECT_NEAR(sky->getFloat("_Rotation"), 6.0f, 0.1f);

    engine.setTimeScale(0);
    const float frozen = sky->getFloat("_Rotation");
    stepSeconds(1);
    EXPECT_EQ(sky->getFloat("_Rotation"), frozen);
    engine.setTimeScale(0.5f);
    stepSeconds(2);
    // At half scale, 2 stepped seconds count as 1 second of game time, so the sky gains 3 degrees
    // from where it froze.
    EXPECT_NEAR(sky->getFloat("_Rotation"), frozen + 3.0f, 0.1f);
}

TEST_F(SceneBehavioursTest, SkyRotationWithoutASkyReportsTheMissingReference) {
    create("Sky").addComponent<SkyRotation>();
    stepFrames(2);
    // No skybox is assigned in this test, and the error is expected once per stepped frame.
    EXPECT_EQ(log.count(LogLevel::Error), 2) << log.dump();
}

TEST_F(SceneBehavioursTest, ClockHandsFollowLocalTime) {
    struct Case {
        bool analog;
        int hour, minute, second;
        float hours, minutes, seconds; // degrees about Z
    };
    // Hours turn 30 degrees each, minutes and seconds 6. Without analog each hand uses its whole
    // unit alone, so 9:41:07 gives 270, 246 and 42. With analog the whole time of day counts:
    // 13:30:45 is 48645 seconds, 810.75 minutes or 13.5125 hours.
    const Case cases[] = {
        {false, 13, 0, 0, 390, 0, 0}, // the same as 30
        {false, 9, 41, 7, 270, 246, 42},
        {true, 13, 30, 45, 13.5125f * 30, 810.75f * 6, 48645.0f * 6},
    };
    Object& clock = create("Clock");
    auto& animator = clock.addComponent<ClockAnimator>();
    animator.hours = create("Hours");
    animator.minutes = create("Minutes");
    animator.seconds = create("Seconds");
    for (const Case& c : cases) {
        animator.analog = c.analog;
        // The case is captured by value, so the override stays valid after the loop variable is
        // gone.
        engine.app().setClockOverride([c] { return LocalDateTime{2024, 5, 1, c.hour, c.minute, c.second}; });
        stepFrames(1);
        EXPECT_NEAR(angleBetween(animator.hours->transform().localRotation(), Quat::euler(0, 0, c.hours)), 0,
                    0.05f);
        EXPECT_NEAR(angleBetween(animator.minutes->transform().localRotation(), Quat::euler(0, 0, c.minutes)),
                    0, 0.05f);
        // The tolerance matters here: at 48645 * 6 = 291870 degrees, neighbouring float values are
        // about 0.03 degrees apart.
        EXPECT_NEAR(angleBetween(animator.seconds->transform().localRotation(), Quat::euler(0, 0, c.seconds)),
                    0, 0.05f);
    }
    // Shows that the comparison used above ignores full turns, which the 390 degree case relies
    // on.
    EXPECT_NEAR(angleBetween(Quat::euler(0, 0, 390), Quat::euler(0, 0, 30)), 0, 0.01f);
}

TEST_F(SceneBehavioursTest, ParticleHeadingHomesOntoTheTargetAtTenRadiansPerSecond) {
    Object& target = create("Target");
    target.transform().setPosition({10, 0, 0});
    Object& p = create("Particle");
    p.addComponent<TranslateParticle>().target = target;
    stepFrames(1);
    // 10 radians per second over 1/60 second is about 9.55 degrees, so one frame covers only part
    // of the 90 degrees to the target.
    EXPECT_NEAR(angleBetween(p.transform().forward(), Vec3::forward()), 10.0f / 60.0f * 57.29578f, 0.01f);
    stepFrames(9); // 95 degrees of turn allowed by now: on target
    EXPECT_TRUE(test::near(p.transform().forward(), Vec3::right()));

    target.transform().setPosition({-10, 0, 0}); // straight behind: still turns, no NaN
    stepFrames(1);
    EXPECT_NEAR(angleBetween(p.transform().forward(), Vec3::right()), 10.0f / 60.0f * 57.29578f, 0.01f);
}

TEST_F(SceneBehavioursTest, ParticleHitsAndClicksAreLogged) {
    ParticleSettings s;
    s.emitting = false;
    s.coneAngle = 0;
    // At speed 30, the 10 frames stepped below carry a particle about 5 units, enough to reach the
    // crate 2 units ahead.
    s.startSpeed = 30;
    s.collides = true;
    Object& emitter = create("Emitter");
    emitter.addComponent<ParticleSystem>(s).emit(3);
    emitter.addComponent<ParticleCollisionDetect>();
    Object& crate = create("Crate");
    crate.transform().setPosition({0, 0, 2});
    crate.addComponent<BoxCollider>();
    stepFrames(10);
    EXPECT_TRUE(log.contains("Crate"));

    Object& button = create("Button");
    // The handler is looked up by its text name, so renaming it would break this call without a
    // compile error.
    EXPECT_TRUE(button.addComponent<Test2>().callByName("OnClick"));
    EXPECT_EQ(log.lines().back().text, "Click");
}

} // namespace
