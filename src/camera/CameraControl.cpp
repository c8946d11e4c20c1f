/*
 * Places the camera after the frame's other updates, either at the player's eyes or on an orbit
 * behind the player. lateUpdate runs followPlayer, which settles the view mode, smooths the
 * player's position into camPos and passes it to thirdPersonOrbit or firstPersonView. The flag
 * tpState records that the orbit has been set up; handBack clears it and returns the angles to the
 * look component when first person resumes. The landing dip and the comfort settings are applied
 * afterwards, even while the game is paused.
 */
#include "camera/CameraControl.h"

#include <algorithm>
#include <cmath>

#include "common/ComfortSettings.h"
#include "platform/core/Engine.h"
#include "platform/math/MathUtil.h"
#include "platform/physics/Physics.h"

using gw::Quat;
using gw::Vec3;
namespace math = gw::math;

// fmod keeps the sign, so 370 becomes 10 and -400 becomes -40 before the limits apply. With limits
// of -360 and 360 the clamp changes nothing, and the call only wraps the angle.
float CameraControl::ClampAngle(float angle, float min, float max) {
    return math::clamp(std::fmod(angle, 360.0f), min, max);
}

// Returns a correction to the zoom distance, not a distance: 0 when the view is clear, otherwise
// usually negative. With zoomDistance 3 and a hit at 2 it gives -1 plus the padding, which the
// orbit adds to smoothedDistance.
float CameraControl::AdjustLineOfSight(Vec3 target, Vec3 dir) {
    if (!gw::Physics::sphereCast(target, sphereSizeTpCol, dir.normalized(), zoomDistance, clipMask, hit))
        return 0;
    return hit.distance - zoomDistance + rayTestPadding;
}

// Moves every smoothed position to the new place, so the camera does not glide there. The recorded
// time also opens a 0.75 second window in which following has no lag and the landing dip is
// withheld from the aiming component.
void CameraControl::playerMovedInstantly(Vec3 position) {
    movingTime = static_cast<float>(engine().time().time);
    targetPos = position;
    camPos = position;
    tempLerpPos = position;
}

// The last argument keeps the orbit in its aiming mode, even when the player stands still and does
// nothing.
void CameraControl::attachCharacterModel(gw::Object& modelObject, gw::CharacterModel& model, bool looking) {
    PlayerCharacterObj = modelObject;
    PlayerCharacterComponent = model;
    constantLooking = looking;
}

void CameraControl::start() {
    myTransform = &transform();
    gw::Object& player = playerObj.deref();
    playerObjTransform = player;
    mainCameraTransform = &transform();

    FPSPlayerComponent = player.getComponent<gw::ShooterPlayer>();
    weaponObj = FPSPlayerComponent->weaponObj;
    // The camera has to be a child of the pivot that carries the look and camera animation
    // components; the orbit moves either the pivot or the camera alone.
    gw::Object& pivot = gw::require(transform().parent()).object();
    MouseLookComponent = pivot.getComponent<gw::PlayerLook>();
    CamAndWeapAnimsComponent = pivot.getComponent<gw::CameraAnimation>();
    GunSwayComponent = weaponObj->getComponent<gw::WeaponSway>();
    PlayerWeaponsComponent = weaponObj->getComponent<gw::WeaponInventory>();
    FPSWalkerComponent = player.getComponent<gw::PlayerWalker>();
    IronsightsComponent = player.getComponent<gw::PlayerAiming>();
    InputComponent = player.getComponent<gw::PlayerInput>();
    WorldRecenterComponent = player.getComponent<gw::WorldRecentring>();
    AnimatorComponent = object().getComponent<gw::AnimationController>();

    offsetAmt = offset;
    currentDistance = 0;
    zoomDistance = 0;

    renderCamera_ = object().getComponent<gw::Camera>();
    // These scene values are taken before applyComfort overwrites them. It scales from them on
    // every call, so repeated calls do not compound: a scene sensitivity of 4 at fraction 0.5
    // stays 2 instead of shrinking each frame.
    if (const gw::PlayerLook* look = MouseLookComponent.get()) {
        sceneSensitivity_ = look->sensitivity;
        sceneTouchSensitivity_ = look->touchSensitivity;
        scenePadSensitivity_ = look->padSensitivity;
    }
    const gw::PlayerAiming& aiming = IronsightsComponent.deref();
    sceneHipBob_ = aiming.hipBobAmount;
    sceneAimBob_ = aiming.aimBobAmount;
    // Must precede the lines below, since it writes the defaultFov they copy.
    applyComfort();
    // Until the aiming component's first update the view shows the chosen field of view.
    if (IronsightsComponent->aimBlend == 0)
        IronsightsComponent->fieldOfView = IronsightsComponent->defaultFov;
    if (gw::Camera* camera = renderCamera_.get()) camera->setFieldOfView(IronsightsComponent->fieldOfView);
}

// Runs at start and at the end of each lateUpdate, so a changed setting takes hold without a
// reload. The look component may be missing; the aiming component is required.
void CameraControl::applyComfort() {
    const ComfortValues& v = engine().system<ComfortSystem>().values();
    if (gw::PlayerLook* look = MouseLookComponent.get()) {
        look->sensitivity = sceneSensitivity_ * v.fraction(ComfortSetting::MouseSensitivity);
        look->touchSensitivity = sceneTouchSensitivity_ * v.fraction(ComfortSetting::TouchSensitivity);
        look->padSensitivity = scenePadSensitivity_ * v.fraction(ComfortSetting::PadSensitivity);
        look->invertY = v.on(ComfortSetting::InvertY);
    }
    gw::PlayerAiming& aiming = IronsightsComponent.deref();
    aiming.defaultFov = static_cast<float>(v[ComfortSetting::FieldOfView]);
    const bool bob = v.on(ComfortSetting::CameraBob);
    aiming.hipBobAmount = bob ? sceneHipBob_ : 0;
    aiming.aimBobAmount = bob ? sceneAimBob_ : 0;
}

// followPlayer divides by the time scale, so a scale of 0 must not reach it.
void CameraControl::lateUpdate() {
    const gw::Time& t = engine().time();
    const float now = static_cast<float>(t.time);
    // A paused game freezes the view; the landing dip is still evaluated.
    if (t.timeScale > 0 && t.deltaTime > 0 && t.smoothDeltaTime > 0 && now > 0)
        followPlayer(now, t.deltaTime, t.smoothDeltaTime, t.timeScale);
    landingDip(now, t.deltaTime);
    // The aiming component blended this frame's field of view from the choice applied last frame.
    if (gw::Camera* camera = renderCamera_.get()) camera->setFieldOfView(IronsightsComponent->fieldOfView);
    applyComfort();
}

void CameraControl::followPlayer(float now, float dt, float smoothDt, float timeScale) {
    const gw::WeaponInventory& inventory = PlayerWeaponsComponent.deref();
    CurrentWeaponBehaviorComponent = inventory.currentWeapon;
    const gw::Weapon& weapon = CurrentWeaponBehaviorComponent.deref();
    const gw::ShooterPlayer& player = FPSPlayerComponent.deref();
    const gw::PlayerInput& input = InputComponent.deref();
    const gw::PlayerWalker& walker = FPSWalkerComponent.deref();
    const gw::CameraAnimation& anims = CamAndWeapAnimsComponent.deref();
    gw::Transform& playerTransform = playerObjTransform->transform();

    if (allowThirdPerson) {
        // A press in first person switches at once and marks the press as used, so its release is
        // not taken for a tap. In third person the press stays unused until release, when a short
        // tap starts the move back to first person.
        if (input.toggleCameraPressed) {
            tpPressTime = now;
            tpPressState = false;
            if (!thirdPersonActive) {
                thirdPersonActive = true; // third person starts on the press
                tpPressState = true;
            }
        }
        if (input.toggleCameraHeld) {
            // Holding for more than 0.2 seconds turns on free rotation, unless the player is
            // aiming.
            if (now > tpPressTime + 0.2f && !player.zoomed) rotating = true;
        } else {
            if (now < tpPressTime + 30 * dt && !tpPressState) { // a short tap
                if (!thirdPersonActive)
                    thirdPersonActive = true;
                else if (!tpSwitching)
                    tpSwitching = true;
            }
            rotating = false;
            if (idleRotating) rotated = false;
            tpPressState = true;
        }
    }

    // Aiming such a weapon forces first person once it is ready after a switch. tpScopeState
    // remembers that third person was interrupted, so it returns when aiming ends; changing to a
    // weapon without this rule drops that memory.
    if (weapon.scopeForcesFirstPerson) {
        if (player.zoomed && thirdPersonActive && now > inventory.switchTime + weapon.readyTime) {
            tpScopeState = true;
            thirdPersonActive = false;
        }
        if (tpScopeState && !player.zoomed) {
            thirdPersonActive = true;
            tpScopeState = false;
        }
    } else {
        tpScopeState = false;
    }

    // Once the animation is practically over its angles are cleared, because firstPersonView adds
    // them again every frame.
    if (AnimatorComponent.deref().normalizedTime() > 0.99f) CameraAnglesAnim = Vec3{0, 0, 0};

    const Vec3 playerPos = playerTransform.position();
    targetPos = playerPos;
    if (!thirdPersonActive) targetPos += playerTransform.right() * walker.leanPos;

    float smoothTime;
    const gw::WorldRecentring* recentring = WorldRecenterComponent.get();
    if (recentring && now < recentring->recenterTime + timeScale * 0.1f) {
        // Just after the world has been recentred the smoothed position is put on the player, or
        // it would trail across the whole shift.
        tempLerpPos = playerPos;
        smoothTime = lerpSpeedAmt;
    } else if (now < movingTime + 0.75f) {
        // Right after an instant move there is no lag. Starting again from 0 lets the smoothing
        // time grow back gradually, by at most one second per second.
        lerpSpeedAmt = 0;
        smoothTime = 0;
    } else {
        // Riding something (a parent other than the rig's root) follows almost rigidly.
        const gw::Transform* parent = playerTransform.parent();
        const gw::Object* main = walker.mainObject.get();
        // The player counts as standing free when its parent is the expected one: none if the root
        // was removed, otherwise the walker's main object. Any other parent is something being
        // ridden, and the smoothing time then heads for 0.01.
        const bool onRig =
            (player.removeRoot && !parent) || (!player.removeRoot && main && parent == &main->transform());
        lerpSpeedAmt = math::moveTowards(lerpSpeedAmt, onRig ? camSmoothSpeed : 0.01f, dt);
        smoothTime = lerpSpeedAmt;
    }
    tempLerpPos = gw::smoothDamp(tempLerpPos, targetPos, dampVel, smoothTime, smoothDt);

    dampOrg = math::smoothDamp(dampOrg, walker.midPos, dampVelocity, walker.camDampSpeed, smoothDt);

    // Only the third-person position uses this offset, though it is eased in both views. With
    // offsetAmt.y at 1 the target is 0.5 while moving crouched, -0.7 when prone and 0 otherwise,
    // including crouching still.
    if (walker.crouched && walker.moving)
        stancePos = 0.5f * offsetAmt.y;
    else if (walker.prone)
        stancePos = -0.7f * offsetAmt.y;
    else
        stancePos = 0;
    stancePosAmt = math::lerp(stancePosAmt, stancePos, dt * 4);

    const gw::PlayerAiming& aiming = IronsightsComponent.deref();
    if (thirdPersonActive)
        camPos = tempLerpPos + playerTransform.up() * stancePosAmt;
    else
        camPos = tempLerpPos + playerTransform.right() * (anims.camPosAnimX * aiming.posBobAmtX) +
                 Vec3{0, dampOrg + anims.camPosAnimY * aiming.posBobAmtY, 0};

    if (thirdPersonActive) {
        thirdPersonOrbit(now, dt, smoothDt, timeScale);
    } else {
        // tpState is still set on the first frame after the orbit ends, so this runs once per
        // return, before the first-person view is built.
        if (tpState) handBack(now);
        firstPersonView(dt, timeScale);
    }
}

void CameraControl::thirdPersonOrbit(float now, float dt, float smoothDt, float timeScale) {
    gw::PlayerLook& look = MouseLookComponent.deref();
    const gw::PlayerWalker& walker = FPSWalkerComponent.deref();
    const gw::ShooterPlayer& player = FPSPlayerComponent.deref();
    const gw::PlayerInput& input = InputComponent.deref();
    const gw::WeaponInventory& inventory = PlayerWeaponsComponent.deref();
    const gw::Weapon& weapon = CurrentWeaponBehaviorComponent.deref();
    gw::PlayerAiming& aiming = IronsightsComponent.deref();
    gw::Transform& pivot = look.transform();
    const Vec3 playerUp = playerObjTransform->transform().up();

    // Entry step, done once per stay in third person. The distance starts slightly inside the
    // switching distance, more so when sprinting, and then eases out towards 65% of maxZoom: 2.6
    // for a maxZoom of 4. Weapon sway stays off until handBack enables it.
    if (!tpState) {
        look.playerMovedTime = now;
        look.horizontal = pivot.eulerAngles().y;
        camRotation = pivot.rotation();
        currentDistance = 0;
        smoothedDistance = tpModeSwitchZoomDist - (walker.sprintActive ? 0.35f : 0.2f);
        zoomDistance = maxZoom * 0.65f;
        GunSwayComponent->setEnabled(false);
        tpState = true;
    }

    weaponObj->transform().setRotation(mainCameraTransform->rotation());
    look.thirdPerson = true;

    horizontal = look.horizontal;
    vertical = look.vertical + look.recoilX;
    // Recoil is already included here, so it cannot push the view past the vertical limits.
    vertical = ClampAngle(vertical, verticalMin, verticalMax);
    horizontal = ClampAngle(horizontal, -360, 360);

    smoothedDistance = math::lerp(smoothedDistance, zoomDistance, smoothDt * 9);
    targetPos2 = camPos + playerUp * offsetAmt.y * 1.25f;
    // At a near-zero time scale the factor exceeds 1 and the orbit snaps.
    camRotation =
        gw::slerp(camRotation, Quat::euler(-vertical, horizontal, 0), smoothDt * 0.35f * 60 / timeScale);
    // Dividing by the distance keeps the sideways shift constant: offset 0.4 at distance 2 gives
    // 0.2, and multiplying by 2 later gives 0.4 again. At distance 0 the previous direction is
    // kept, which avoids dividing by zero.
    if (smoothedDistance != 0)
        direction = camRotation * (-Vec3::forward() - Vec3::right() * (offsetAmt.x / smoothedDistance));

    // Returning to first person draws the camera in first. The easing approaches its goal without
    // quite landing on it, so the switch happens within 0.2 of it: below 0.7 for a switching
    // distance of 0.5. The rest of this frame still uses the orbit, and handBack follows on the
    // next one.
    if (tpSwitching) {
        offsetAmt.x = math::lerp(offsetAmt.x, 0, smoothDt * 6);
        offsetAmt.y = math::lerp(offsetAmt.y, fpZoomHeadHeight, smoothDt * 6);
        zoomDistance = tpModeSwitchZoomDist;
        currentDistance = math::smoothDamp(currentDistance, 0, distanceVelocity, 0.075f, dt);
        if (smoothedDistance < tpModeSwitchZoomDist + 0.2f) {
            smoothedDistance = targetDistance = currentDistance = zoomDistance = 0;
            if (gw::CharacterModel* model = PlayerCharacterComponent.get())
                model->thirdPersonSwitchTime = now;
            targetPos2 = camPos + playerUp * offsetAmt.y * (walker.capsuleHeight() * 0.5f);
            thirdPersonActive = false;
            tpSwitching = false;
        }
    } else {
        // Both distances here are corrections added to smoothedDistance. The smoothed one may
        // exceed its target by 0.5 at most: a target of -2 limits it to -1.5 at once, however slow
        // the easing.
        targetDistance = AdjustLineOfSight(targetPos2, direction);
        // An obstacle pulls the camera in at once; it eases back out when the view clears.
        currentDistance = std::min(targetDistance + 0.5f, math::smoothDamp(currentDistance, targetDistance,
                                                                           distanceVelocity, 0.15f, dt));
        offsetAmt.x = math::lerp(offsetAmt.x, offset.x, smoothDt * 6);
        offsetAmt.y = math::lerp(offsetAmt.y, offset.y, smoothDt * 6);
        if (player.zoomed) {
            // The distance is saved only on the first aiming frame; saving it again later would
            // store minZoom and lose the value to restore.
            if (!zoomState) {
                previousZoomDist = zoomDistance;
                zoomState = true;
            }
            if (now > inventory.switchTime + weapon.readyTime && weapon.meleeSwingDelay == 0)
                zoomDistance = minZoom;
        } else {
            if (zoomState) {
                zoomDistance = previousZoomDist;
                zoomState = false;
            }
            // A positive wheel value moves the camera closer: 0.1 shortens the distance by 0.5,
            // within the zoom limits.
            if (rotating)
                zoomDistance = math::clamp(zoomDistance + engine().input().axis("Mouse Scroll Wheel") * -5,
                                           minZoom, maxZoom);
        }
    }

    const bool moveInput = input.moveX != 0 || input.moveY != 0;
    // In this mode the orbit drives the pivot, and the camera goes with it as its child. Otherwise
    // only the camera moves, so the view can circle a player whose facing stays put. The 0.1
    // seconds after firing keep the mode from dropping at once between shots.
    const bool aimMode = !rotating && (moveInput || input.fireHeld || input.grenadeHeld ||
                                       input.meleePressed || now < weapon.fireReleaseTime + 0.1f ||
                                       inventory.offhandThrowActive || constantLooking || player.zoomed);
    gw::Transform* placed;
    if (aimMode) {
        if (!angleState) {
            if (rotated) {
                look.horizontal = pivot.eulerAngles().y;
                rotated = false;
            }
            // On entry the camera is laid exactly on the pivot, so no offset of its own is added
            // when the pivot is moved from here on.
            myTransform->setPositionAndRotation(pivot.position(), pivot.rotation());
            angleState = true;
        }
        idleRotating = false;
        look.idleRotate = false;
        pivot.setRotation(camRotation);
        placed = &pivot;
    } else {
        if (angleState) {
            // On leaving, the pivot takes over the camera's last rotation once.
            pivot.setRotation(myTransform->rotation());
            angleState = false;
        }
        idleRotating = true;
        // Moving while rotating freely is remembered, so the next aiming frame reads the yaw from
        // the pivot again.
        if (rotating && moveInput) {
            idleRotating = false;
            rotated = true;
        }
        look.idleRotate = true;
        myTransform->setRotation(camRotation);
        placed = myTransform;
    }
    placed->setPosition(camPos + direction * (currentDistance + smoothedDistance) + playerUp * offsetAmt.y);

    if (!walker.moving) {
        aiming.side = 0;
        aiming.raise = 0;
    }
}

// Ends the orbit and lets first person start from the angles the orbit last used. Recoil is zeroed
// because vertical already contains it; leaving it in place would count it twice.
void CameraControl::handBack(float now) {
    gw::PlayerLook& look = MouseLookComponent.deref();
    gw::WeaponSway& sway = GunSwayComponent.deref();
    gw::Transform& pivot = look.transform();
    look.playerMovedTime = now;
    look.setEnabled(false);
    pivot.setRotation(Quat::euler(-vertical, horizontal, 0));
    myTransform->setRotation(pivot.rotation());
    look.setEnabled(true);
    look.horizontal = horizontal;
    look.vertical = vertical;
    look.horizontalDelta = 0;
    look.recoilX = 0;
    look.recoilY = 0;
    look.baseRotation = look.yawRotation = look.pitchRotation = Quat::identity();
    sway.setEnabled(true);
    sway.localRaise = 0;
    sway.localSide = 0;
    tpState = false;
}

void CameraControl::firstPersonView(float dt, float timeScale) {
    gw::PlayerLook& look = MouseLookComponent.deref();
    const gw::PlayerWalker& walker = FPSWalkerComponent.deref();
    const gw::PlayerAiming& aiming = IronsightsComponent.deref();
    const gw::CameraAnimation& anims = CamAndWeapAnimsComponent.deref();

    look.transform().setPosition(camPos);
    myTransform->setPosition(camPos);
    look.thirdPerson = false;

    // During the first second of a level any leftover tilt is removed quickly.
    if (engine().time().timeSinceLevelLoad < 1)
        returnSpeedAmt = 32;
    else
        returnSpeedAmt = viewUnderwater ? aiming.swimRollReturnSpeed : aiming.rollReturnSpeed;

    // Slow motion strengthens the roll from looking around: at time scale 0.5 the factor is -500
    // when sprinting and -250 when walking. At normal speed sprinting gives 0 and walking on land
    // uses its own -100 factor.
    if (walker.sprintActive) {
        rollAmt = aiming.sprintStrafeRoll;
        lookRollAmt = (1 - timeScale) * -1000 * aiming.bulletTimeLookRoll;
    } else {
        rollAmt = aiming.walkStrafeRoll;
        if (viewUnderwater)
            lookRollAmt = aiming.swimLookRoll * -100;
        else if (timeScale < 1)
            lookRollAmt = (1 - timeScale) * -500 * aiming.bulletTimeLookRoll;
        else
            lookRollAmt = aiming.lookRoll * -100;
    }

    myTransform->setLocalRotation(
        gw::slerp(myTransform->localRotation(), Quat::identity(), dt * returnSpeedAmt));
    // Scales the animation angles to the frame length: 1 at 75 frames per second, 1.25 at 60. A
    // frame longer than a second counts as one second.
    deltaAmt = math::clamp(dt, 0, 1) * 75;
    const Vec3 e = myTransform->localEulerAngles();
    const float turn = dt * returnSpeedAmt;
    const float pitch =
        e.x - anims.camAngleAnimY * aiming.angleBobAmtY * deltaAmt + deltaAmt * CameraAnglesAnim.x;
    const float yaw =
        e.y - anims.camAngleAnimX * aiming.angleBobAmtX * deltaAmt + deltaAmt * CameraAnglesAnim.y;
    // The roll terms are scaled by the same step that pulls the tilt back to zero, so a steady
    // input settles instead of building up: a leanAmt of 1 comes to rest at about -3 degrees.
    const float roll = e.z - anims.camAngleAnimZ * aiming.angleBobAmtZ * deltaAmt +
                       deltaAmt * CameraAnglesAnim.z - 3 * walker.leanAmt * turn -
                       walker.inputX * rollAmt * turn - aiming.side * lookRollAmt * turn;
    tempCamAngles = Quat::euler(pitch, yaw, roll);
    myTransform->setLocalRotation(tempCamAngles);
}

void CameraControl::landingDip(float now, float dt) {
    const gw::PlayerWalker& walker = FPSWalkerComponent.deref();
    gw::PlayerAiming& aiming = IronsightsComponent.deref();
    const bool touchDown = walker.fallingDistance < 1.25f && !walker.jumping;
    if (touchDown) {
        // Only the first frame of contact starts a dip. It is armed again by being airborne once
        // landTime has passed, so a quick hop within that time does not restart it.
        if (!landState) {
            landStartTime = now;
            landState = true;
        }
    } else if (landState && now > landStartTime + landTime) {
        landState = false;
    }
    if (now < landStartTime + landTime) {
        // The value falls during the first half of landTime and climbs back in the second. With
        // landTime 0.4 and landAmt 1 it reaches about -0.2 halfway. Uneven frames can leave a
        // remainder, which the reset to 0 removes. The cap of 0.1 limits the jump after a long
        // frame.
        const float step = landAmt * std::min(0.1f, dt);
        landValue += now <= landStartTime + landTime * 0.5f ? -step : step;
    } else {
        landValue = 0;
    }
    // Aiming reduces the dip to a third: -0.2 lowers the gun by 0.02 instead of 0.06.
    gunDown = landValue * (FPSPlayerComponent->zoomed ? 0.1f : 0.3f);
    aiming.jumpAmt = now > movingTime + 0.75f ? gunDown : 0;
}
