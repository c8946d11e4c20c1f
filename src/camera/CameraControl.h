/*
 * Declares one component with two roles: as a gw::Behaviour it overrides start and lateUpdate, and
 * as a gw::PlayerCameraLink it answers the shooter kit's questions and takes its notices of
 * instant moves and character models. The three queries are answered straight from fields, so a
 * write to one of those fields shows in the next answer. The private view steps take time values
 * as arguments and return nothing, so what one step leaves for another, or for the next frame, has
 * to travel through the fields declared here.
 */
#pragma once
// The player camera on the main camera object: the first-person view at the player's head (follow lag,
// head height, bob, lean and strafe roll), the third-person orbit around a point above the shoulder
// (zoom, line of sight, aim and free modes), switching between them, and the weapon dip on landing.
// Runs in the late per-frame pass, after the walker has moved and the look has turned the pivot.
#include <cstdint>

#include "platform/anim/AnimationController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/CameraAnimation.h"
#include "platform/kits/shooter/CharacterModel.h"
#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/kits/shooter/WeaponSway.h"
#include "platform/kits/shooter/WorldRecentring.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

class CameraControl : public gw::Behaviour, public gw::PlayerCameraLink {
  public:
    const char* typeName() const override { return "CameraControl"; }

    gw::Handle<gw::Object> gun;
    gw::Handle<gw::Object> playerObj;
    gw::Handle<gw::Object> weaponObj;

  private:
    // Raw pointer, null until assigned. It neither owns the transform nor notices when that is
    // destroyed, unlike a handle, which can be tested for being empty.
    gw::Transform* myTransform = nullptr;

  public:
    gw::Handle<gw::PlayerWalker> FPSWalkerComponent;

  private:
    gw::Handle<gw::PlayerAiming> IronsightsComponent;

  public:
    gw::Handle<gw::PlayerLook> MouseLookComponent;

  private:
    gw::Handle<gw::WorldRecentring> WorldRecenterComponent;

  public:
    gw::Handle<gw::ShooterPlayer> FPSPlayerComponent;

  private:
    gw::Handle<gw::PlayerInput> InputComponent;

  public:
    gw::Handle<gw::WeaponSway> GunSwayComponent;
    gw::Handle<gw::CameraAnimation> CamAndWeapAnimsComponent;

  private:
    gw::Handle<gw::AnimationController> AnimatorComponent;
    gw::Handle<gw::WeaponInventory> PlayerWeaponsComponent;
    gw::Handle<gw::Weapon> CurrentWeaponBehaviorComponent;

  public:
    gw::Handle<gw::Object> PlayerCharacterObj;
    gw::Handle<gw::CharacterModel> PlayerCharacterComponent;
    bool constantLooking = false;
    gw::Vec3 CameraAnglesAnim{0, 0, 0};
    gw::Vec3 bobAngles{0, 0, 0};

  private:
    gw::Quat tempCamAngles;
    float deltaAmt = 0;
    float returnSpeedAmt = 4;
    // State of the landing dip has to live in fields, since landingDip receives just the current
    // time and the frame step.
    bool landState = false;
    float landStartTime = 0;
    float landTime = 0.35f;
    float landAmt = 1;
    float landValue = 0;
    float gunDown = 0;

  public:
    float dampOriginX = 0;
    float dampOriginY = 0;
    bool allowThirdPerson = true;

  private:
    gw::Vec3 dampVel;

  public:
    float camSmoothSpeed = 0.075f;
    float lerpSpeedAmt = 0;

  private:
    gw::Handle<gw::Object> playerObjTransform; // the player's object, for its transform

  public:
    gw::Transform* mainCameraTransform = nullptr;
    float movingTime = 0;
    gw::Vec3 targetPos{1, 1, 1};

  private:
    gw::Vec3 targetPos2;

  public:
    gw::Vec3 camPos;
    gw::Vec3 tempLerpPos{1, 1, 1};

  private:
    float rollAmt = 0;
    float lookRollAmt = 0;

  public:
    float horizontalRotateSpeed = 5;
    float verticalRotateSpeed = 5;
    gw::Vec2 offset;

  private:
    gw::Vec2 offsetAmt;

  public:
    // Default zoom range. zoomDistance starts at 0, below minZoom, so a fresh camera holds a zoom
    // outside this range until something sets it.
    float minZoom = 1.45f;
    float maxZoom = 10;

  private:
    float vertical = 0;
    float horizontal = 0;

  public:
    // Default limits of 25 below and 85 above zero; vertical starts at 0, which lies inside them.
    float verticalMin = -25;
    float verticalMax = 85;

  private:
    bool angleState = false;
    bool tpState = false;

  public:
    // Returned directly by thirdPersonView(), so changing this flag changes the view the kit is
    // told about, even halfway through a switch.
    bool thirdPersonActive = false;
    float tpPressTime = 0;

  private:
    // Starts true, unlike the other view flags, so the first frame begins with this state already
    // set.
    bool tpPressState = true;

  public:
    bool rotating = false;

  private:
    bool idleRotating = false;
    bool rotated = false;

  public:
    float zoomDistance = 0;

  private:
    float previousZoomDist = 0;
    bool zoomState = false;

  public:
    float sphereSizeTpCol = 0.3f;
    float rayTestPadding = -0.5f;

  private:
    float smoothedDistance = 0;
    float targetDistance = 0;

  public:
    float currentDistance = 0;

  private:
    gw::RaycastHit hit;
    gw::Vec3 direction;
    gw::Quat camRotation;
    bool tpSwitching = false;
    bool tpScopeState = false;

  public:
    float fpZoomHeadHeight = 1.27f;
    float tpModeSwitchZoomDist = 0.65f;

  private:
    float distanceVelocity = 0;
    float dampVelocity = 0;
    float dampOrg = 0;
    float stancePos = 0;
    float stancePosAmt = 0;

  public:
    bool viewUnderwater = false;
    // Starts with no bits set, so a query using it as a layer mask selects no layer until it is
    // filled in.
    std::uint32_t clipMask = 0;

    // Static, so the result depends on no camera's fields and it can be called without an
    // instance.
    static float ClampAngle(float angle, float min, float max);
    // The parameter direction hides the field of the same name: inside the body the plain name
    // means the argument, and the field needs this->.
    float AdjustLineOfSight(gw::Vec3 target, gw::Vec3 direction);

    // The shooter kit's side.
    void playerMovedInstantly(gw::Vec3 position) override;
    bool thirdPersonView() const override { return thirdPersonActive; }
    // Answers with the public playerObj, not with the private playerObjTransform; the two are
    // separate handles, and changing one does not update the other.
    gw::Handle<gw::Object> followedPlayer() const override { return playerObj; }
    gw::Handle<gw::Object> playerWeapons() const override { return weaponObj; }
    // Here too a parameter hides a field: constantLooking in the body is the argument, so storing
    // it takes this->constantLooking.
    void attachCharacterModel(gw::Object& modelObject, gw::CharacterModel& model,
                              bool constantLooking) override;

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    friend struct CameraControlProbe; // tests read the private view state
    void followPlayer(float now, float dt, float smoothDt, float timeScale);
    void thirdPersonOrbit(float now, float dt, float smoothDt, float timeScale);
    void handBack(float now);
    void firstPersonView(float dt, float timeScale);
    void landingDip(float now, float dt);
    // The comfort settings: look sensitivities and invert Y on the look component, the field of view
    // (both views) and the camera bob.
    void applyComfort();

    gw::Handle<gw::Camera> renderCamera_;
    float sceneSensitivity_ = 1, sceneTouchSensitivity_ = 1, scenePadSensitivity_ = 1;
    float sceneHipBob_ = 1, sceneAimBob_ = 0.25f;
};
