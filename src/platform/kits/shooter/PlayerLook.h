#pragma once
// The look component on the camera pivot: yaw and pitch from the input's look deltas (mouse, touch, the
// bot) or set directly (the console's look command), with weapon recoil on top. In first person it turns
// the pivot; in third person (thirdPerson set by the camera) it only keeps the angles, which the camera
// orbit reads. Angles are degrees; `vertical` is positive looking up (pivot pitch = -vertical).
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Quaternion.h"

namespace gw {

class PlayerInput;

class PlayerLook : public Behaviour {
  public:
    const char* typeName() const override { return "PlayerLook"; }

    Handle<PlayerInput> input;     ///< found in the scene when unset
    float sensitivity = 1.0f;      ///< degrees per unit of look delta (mouse, console, bot)
    float touchSensitivity = 1.0f; ///< ... of a finger's look delta
    float padSensitivity = 1.0f;   ///< ... of a pad's look delta
    bool invertY = false;          ///< looking up on the device turns the view down
    float minimumY = -85.0f;       ///< pitch limits of `vertical`
    float maximumY = 85.0f;
    float smoothTime = 0.03f;    ///< seconds the turned angles lag the wanted ones
    float recoilRecovery = 8.0f; ///< 1/s, how fast recoil returns to 0

    float horizontal = 0;      ///< yaw, degrees (the "horizontal look angle")
    float vertical = 0;        ///< pitch up +, degrees
    float recoilX = 0;         ///< vertical recoil, degrees up
    float recoilY = 0;         ///< horizontal recoil, degrees right
    float horizontalDelta = 0; ///< yaw turned this frame, degrees (weapon sway, roll)
    float verticalDelta = 0;   ///< pitch turned this frame
    // The pivot's rotation is baseRotation x yawRotation x pitchRotation. baseRotation is the pivot's
    // rotation when the look started (angles start at 0 against it); the camera resets all three to
    // identity when it hands the view back from third person, making the angles world angles.
    Quat baseRotation;
    Quat yawRotation;
    Quat pitchRotation;
    float playerMovedTime = -10.0f; ///< the view was moved at once: no smoothing for 0.1 s after
    bool thirdPerson = false;       ///< the camera orbits; the pivot is the camera's to turn
    bool idleRotate = false;        ///< third-person free orbit without movement

    // Turns the view at once to world yaw and pitch (down +, as the engine's Euler angles).
    void lookAt(float yawDegrees, float pitchDownDegrees);
    // Kicks the view up (and sideways) by a shot's recoil.
    void addRecoil(float up, float side);

  protected:
    void start() override;
    void update() override;

  private:
    float shownHorizontal_ = 0, shownVertical_ = 0; // smoothed angles the pivot turns to
    float horizontalVelocity_ = 0, verticalVelocity_ = 0;
};

} // namespace gw
