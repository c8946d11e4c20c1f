#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraControl.h"
#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerConsole.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerMover.h"
#include "platform/kits/shooter/player_test_scene.h"
#include "platform/math/MathUtil.h"

// Reads the camera's private view state.
struct CameraControlProbe {
    static float smoothedDistance(const CameraControl& c) { return c.smoothedDistance; }
    static float returnSpeedAmt(const CameraControl& c) { return c.returnSpeedAmt; }
    static float lookRollAmt(const CameraControl& c) { return c.lookRollAmt; }
    static gw::Quat camRotation(const CameraControl& c) { return c.camRotation; }
    static bool tpState(const CameraControl& c) { return c.tpState; }
    static bool tpSwitching(const CameraControl& c) { return c.tpSwitching; }
    static float vertical(const CameraControl& c) { return c.vertical; }
};

namespace gw::test {
namespace {

using Probe = CameraControlProbe;
constexpr float kFrame = 1.0f / 60.0f;

class Camera : public PlayerYard {
  protected:
    Camera() {
        cam = &rig.camera->addComponent<CameraControl>();
        cam->playerObj = rig.player;
        cam->offset = {0.4f, 0.5f};
        cam->clipMask = 1u << 0;
    }
    PlayerAiming& aiming() { return *rig.player->getComponent<PlayerAiming>(); }
    Vec3 cameraPosition() const { return rig.camera->transform().position(); }
    // Holds the camera toggle for `seconds`, then lets go and steps one frame.
    void holdToggle(float seconds) {
        input().press("view");
        stepSeconds(seconds);
        input().release("view");
        stepFrames(1);
    }
    CameraControl* cam = nullptr;
};

TEST_F(Camera, FollowsTheHeadInFirstPerson) {
    stepSeconds(1.5f);
    const Vec3 head = position() + Vec3{0, walker().midPos, 0};
    EXPECT_NEAR((cameraPosition() - head).length(), 0, 0.05f);
    EXPECT_EQ(cam->weaponObj.get(), rig.weaponHolder);
    EXPECT_FALSE(rig.look->thirdPerson);
}

TEST_F(Camera, PauseFreezesTheViewButNotTheLandingDip) {
    stepSeconds(1.5f);
    const Vec3 before = cameraPosition();
    engine.setTimeScale(0);
    walker().teleport(position() + Vec3{3, 0, 0});
    aiming().jumpAmt = 0.5f; // rewritten by the landing dip every frame, paused or not
    stepFrames(5);
    EXPECT_EQ(cameraPosition(), before);
    EXPECT_FLOAT_EQ(aiming().jumpAmt, 0);
}

TEST_F(Camera, LandingDipsTheWeaponAndComesBack) {
    stepSeconds(1.5f);
    walker().teleport(position() + Vec3{0, 3, 0}); // a 3 m drop
    float lowest = 0;
    bool sawAirborne = false;
    for (int i = 0; i < 120; ++i) {
        stepFrames(1);
        sawAirborne |= !walker().grounded;
        lowest = std::min(lowest, aiming().jumpAmt);
    }
    EXPECT_TRUE(sawAirborne);
    // Down for half of 0.35 s at 1 per second, times 0.3 at the hip.
    EXPECT_NEAR(lowest, -0.175f * 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(aiming().jumpAmt, 0);
}

TEST_F(Camera, ToggleTapAndHoldAtSixtyFramesPerSecond) {
    stepSeconds(1.2f);
    struct Case {
        float hold;
        bool rotatedWhileHeld, switchesBack;
    };
    // Tap when released within 30 frame times (0.5 s) of the press; orbit when held over 0.2 s.
    const Case cases[] = {{0.1f, false, true}, {0.35f, true, true}, {0.7f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        tapAndStep("view"); // a tap in first person enters third person on the press ...
        ASSERT_TRUE(cam->thirdPersonActive);
        stepSeconds(0.6f);
        ASSERT_TRUE(cam->thirdPersonActive); // ... and its release does not switch back
        ASSERT_FALSE(Probe::tpSwitching(*cam));

        input().press("view");
        bool rotated = false;
        for (int i = 0; i < static_cast<int>(c.hold / kFrame + 0.5f); ++i) {
            stepFrames(1);
            rotated |= cam->rotating;
        }
        input().release("view");
        stepFrames(1);
        EXPECT_EQ(rotated, c.rotatedWhileHeld);
        EXPECT_FALSE(cam->rotating);
        EXPECT_EQ(Probe::tpSwitching(*cam), c.switchesBack);
        stepSeconds(2.0f); // the glide back ends in first person
        EXPECT_EQ(cam->thirdPersonActive, !c.switchesBack);
        if (cam->thirdPersonActive) {
            tapAndStep("view");
            stepSeconds(2.0f);
        }
        ASSERT_FALSE(cam->thirdPersonActive);
        ASSERT_FALSE(Probe::tpState(*cam));
    }
}

TEST_F(Camera, InstantMovesFollowWithoutLagForThreeQuartersOfASecond) {
    stepSeconds(1.5f);
    PlayerMover& mover = *rig.player->getComponent<PlayerMover>();
    const Vec3 spawn{12, 1.05f, -7};
    mover.moveTo(spawn);
    EXPECT_EQ(cam->tempLerpPos, spawn);
    EXPECT_EQ(cam->targetPos, spawn);
    const float movedAt = cam->movingTime;
    input().setAxis("Horizontal", 1);
    while (engine.time().time < movedAt + 0.7f) {
        stepFrames(1);
        EXPECT_EQ(cam->tempLerpPos, cam->targetPos); // no lag at all
        EXPECT_FLOAT_EQ(cam->lerpSpeedAmt, 0);
        EXPECT_FLOAT_EQ(aiming().jumpAmt, 0); // and no landing dip
    }
    stepSeconds(0.5f);
    EXPECT_GT(cam->lerpSpeedAmt, 0);
    EXPECT_GT((cam->tempLerpPos - cam->targetPos).length(), 0.01f);
}

TEST_F(Camera, RollReturnRateAndLookRollForms) {
    stepFrames(10);
    EXPECT_FLOAT_EQ(Probe::returnSpeedAmt(*cam), 32); // the first second after the level loaded
    stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Probe::returnSpeedAmt(*cam), aiming().rollReturnSpeed);
    EXPECT_FLOAT_EQ(Probe::lookRollAmt(*cam), aiming().lookRoll * -100);

    player().bulletTime = false;
    engine.setTimeScale(0.000001f); // the near stop at a level's end: the slow-motion form
    stepFrames(2);
    EXPECT_NEAR(Probe::lookRollAmt(*cam), (1 - 0.000001f) * -500 * aiming().bulletTimeLookRoll, 1e-3f);
    engine.setTimeScale(1);
    cam->viewUnderwater = true;
    stepFrames(2);
    EXPECT_FLOAT_EQ(Probe::returnSpeedAmt(*cam), aiming().swimRollReturnSpeed);
    EXPECT_FLOAT_EQ(Probe::lookRollAmt(*cam), aiming().swimLookRoll * -100);
}

TEST_F(Camera, EnteringThirdPersonStartsCloseAndWantsSixAndAHalfMetres) {
    stepSeconds(1.2f);
    for (bool sprint : {false, true}) {
        SCOPED_TRACE(sprint);
        if (sprint) {
            input().press("sprint");
            input().setAxis("Vertical", 1);
            stepFrames(3);
        }
        tapAndStep("view");
        const float sdt = engine.time().smoothDeltaTime;
        const float start = cam->tpModeSwitchZoomDist - (sprint ? 0.35f : 0.2f);
        EXPECT_FLOAT_EQ(cam->zoomDistance, 6.5f);
        EXPECT_NEAR(Probe::smoothedDistance(*cam), math::lerp(start, 6.5f, sdt * 9), 1e-4f);
        EXPECT_FALSE(rig.weaponHolder->getComponent<WeaponSway>()->isEnabled());
        tapAndStep("view");
        stepSeconds(2.0f);
        ASSERT_FALSE(cam->thirdPersonActive);
        EXPECT_TRUE(rig.weaponHolder->getComponent<WeaponSway>()->isEnabled());
        input().release("sprint");
        input().setAxis("Vertical", 0);
    }
}

TEST_F(Camera, LineOfSightCorrection) {
    box("Wall", {0, 2, -4.2f}, {10, 6, 0.4f}); // face at z = -4, 4 m behind the origin
    stepFrames(2);
    struct Case {
        Vec3 direction;
        float zoom, expected;
    };
    const Case cases[] = {
        {{0, 0, 1}, 6.5f, 0},                         // clear: no correction
        {{0, 0, -1}, 6.5f, (4 - 0.3f) - 6.5f - 0.5f}, // hit at h = 3.7: pulled in by zoom - h + 0.5
        {{0, 0, -2}, 6.5f, (4 - 0.3f) - 6.5f - 0.5f}, // the direction need not be unit length
        {{0, 0, -1}, 3.0f, 0},                        // the wall is beyond the wanted distance
    };
    for (const Case& c : cases) {
        cam->zoomDistance = c.zoom;
        EXPECT_NEAR(cam->AdjustLineOfSight({0, 2, 0}, c.direction), c.expected, 0.02f);
    }
}

TEST_F(Camera, ClampAngleKeepsTheSignOfTheRemainder) {
    struct Case {
        float angle, min, max, expected;
    };
    const Case cases[] = {{100, -25, 85, 85},  {-30, -25, 85, -25},  {40, -25, 85, 40},
                          {445, -25, 85, 85},  {370, -360, 360, 10}, {-370, -360, 360, -10},
                          {725, -360, 360, 5}, {-90, -360, 360, -90}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CameraControl::ClampAngle(c.angle, c.min, c.max), c.expected) << c.angle;
}

TEST_F(Camera, OrbitPitchIsClampedAndSnapsAtANearZeroTimeScale) {
    stepSeconds(1.2f);
    tapAndStep("view");
    stepSeconds(1.0f);
    rig.look->vertical = 80;
    rig.look->recoilX = 20; // 100 together: clamped to 85
    player().bulletTime = false;
    engine.setTimeScale(0.000001f);
    rig.look->horizontal = 123;
    stepFrames(1);
    EXPECT_FLOAT_EQ(Probe::vertical(*cam), 85);
    const Quat wanted = Quat::euler(-85, 123, 0);
    EXPECT_NEAR(std::fabs(dot(Probe::camRotation(*cam), wanted)), 1.0f, 1e-5f);
}

TEST_F(Camera, AimingAScopeLeavesThirdPersonAndComesBack) {
    stepSeconds(1.2f);
    tapAndStep("5"); // the sniper, ready after 0.8 s
    tapAndStep("view");
    stepSeconds(1.0f);
    ASSERT_TRUE(cam->thirdPersonActive);
    input().press("aim");
    stepFrames(2);
    EXPECT_FALSE(cam->thirdPersonActive); // at once, no glide
    EXPECT_FALSE(Probe::tpSwitching(*cam));
    input().release("aim");
    stepFrames(2);
    EXPECT_TRUE(cam->thirdPersonActive);

    tapAndStep("2"); // the rifle: aiming shortens the orbit, letting go restores it
    stepSeconds(1.0f);
    const float before = cam->zoomDistance;
    input().press("aim");
    stepFrames(2);
    EXPECT_FLOAT_EQ(cam->zoomDistance, cam->minZoom);
    input().release("aim");
    stepFrames(2);
    EXPECT_FLOAT_EQ(cam->zoomDistance, before);
}

// The yard as a player meets it: walk, jump, crouch, shoot a target to death, then third person with a
// wall behind the player pulls the camera in front of the wall.
TEST_F(Camera, ThePlayerWalksJumpsCrouchesShootsAndOrbitsInFrontOfAWall) {
    TargetBox& target = PlayerYard::target({0, 1.0f, 14});
    stepSeconds(1.2f);
    std::string out, error;
    ASSERT_TRUE(playerMoveCommand({"0", "1"}, out, error));
    stepSeconds(1.0f);
    ASSERT_TRUE(playerJumpCommand({}, out, error));
    stepSeconds(1.0f);
    ASSERT_TRUE(playerMoveCommand({"0", "0"}, out, error));
    stepFrames(2);
    EXPECT_NEAR(position().z, 8, 0.3f);
    EXPECT_TRUE(walker().grounded);
    ASSERT_TRUE(playerCrouchCommand({}, out, error));
    stepFrames(10);
    EXPECT_TRUE(walker().crouched);

    // Aim at the box's centre from the crouched eye and fire until it dies.
    const Vec3 eye = cameraPosition();
    const Vec3 to = Vec3{0, 1.0f, 14} - eye;
    const float pitchDown = -std::atan2(to.y, to.z) * math::kRad2Deg;
    ASSERT_TRUE(playerLookCommand({"0", std::to_string(pitchDown)}, out, error));
    input().press("fire");
    for (int i = 0; i < 300 && !target.isDead(); ++i)
        stepFrames(1);
    input().release("fire");
    EXPECT_TRUE(target.isDead());
    EXPECT_EQ(target.hits, 4); // 25 per rifle round

    ASSERT_TRUE(playerLookCommand({"0", "0"}, out, error));
    ASSERT_TRUE(playerCrouchCommand({}, out, error));
    box("Wall", {0, 2, 5.6f}, {10, 6, 0.4f}); // 2.4 m behind the player
    stepFrames(2);
    tapAndStep("view");
    stepSeconds(2.0f);
    ASSERT_TRUE(cam->thirdPersonActive);
    EXPECT_LT(cam->currentDistance, -3.0f);
    EXPECT_GT(cameraPosition().z, 5.4f);         // in front of the wall ...
    EXPECT_LT(cameraPosition().z, position().z); // ... and behind the player
    ASSERT_TRUE(playerInspectCommand({}, out, error));
    EXPECT_NE(out.find("\"thirdPerson\":true"), std::string::npos);
}

} // namespace
} // namespace gw::test
