#pragma once
// The aiming component on the player: iron sights (weapon from hip to aim position, field of view zoom),
// how strongly the view bobs, the weapon's side and raise offsets that follow turning, the landing dip
// (jumpAmt, written by the camera), and the roll values the first-person camera uses. It places the
// weapon holder (the player component's weaponObj) each frame.
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class PlayerLook;
class ShooterPlayer;
class WeaponInventory;
class WeaponSway;

class PlayerAiming : public Behaviour {
  public:
    const char* typeName() const override { return "PlayerAiming"; }

    // --- Set by the scene ---
    Vec3 hipPosition{0.25f, -0.25f, 0.5f}; ///< weapon holder, local to its parent, not aiming
    Vec3 aimPosition{0.0f, -0.18f, 0.4f};  ///< ... while aiming down the sights
    float aimSpeed = 10.0f;                ///< 1/s, blend speed between hip and sights
    float defaultFov = 65.0f;              ///< degrees, vertical field of view
    float aimFov = 45.0f;                  ///< while aiming, unless the weapon has its own zoom
    float hipBobAmount = 1.0f;             ///< view bob factors at the hip and while aiming
    float aimBobAmount = 0.25f;
    float sideAmount = 0.0015f; ///< metres of weapon side per degree turned this frame
    float raiseAmount = 0.0015f;
    float maxOffset = 0.05f;         ///< limit of side and raise, metres
    float offsetSpeed = 6.0f;        ///< 1/s
    float sprintStrafeRoll = 2.5f;   ///< strafe roll while sprinting (degrees at full strafe)
    float walkStrafeRoll = 1.25f;    ///< ... while walking
    float lookRoll = 0.5f;           ///< roll per metre of side x 100, normal time
    float bulletTimeLookRoll = 0.1f; ///< ... at slow motion (scaled by 1 - time scale)
    float swimLookRoll = 0.25f;      ///< ... under water
    float rollReturnSpeed = 4.0f;    ///< 1/s, how fast the roll levels out
    float swimRollReturnSpeed = 2.0f;

    // --- State ---
    float posBobAmtX = 1, posBobAmtY = 1;                       ///< camera position bob factors now
    float angleBobAmtX = 1, angleBobAmtY = 1, angleBobAmtZ = 1; ///< camera angle bob factors now
    float side = 0;            ///< weapon offset right +, metres (also rolls the camera)
    float raise = 0;           ///< weapon offset up +, metres
    float jumpAmt = 0;         ///< landing dip, metres (negative: down; written by the camera)
    float aimBlend = 0;        ///< 0 at the hip, 1 at the sights
    float fieldOfView = 65.0f; ///< the view's field of view now (the render camera reads it)

  protected:
    void start() override;
    void update() override;

  private:
    Handle<ShooterPlayer> player_;
    Handle<PlayerLook> look_;
    // The holder's inventory and sway, kept once found on `holder_` (looked up again while missing).
    Handle<Object> holder_;
    Handle<WeaponInventory> inventory_;
    Handle<WeaponSway> sway_;
};

} // namespace gw
