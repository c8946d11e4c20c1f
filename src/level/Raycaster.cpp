/*
 * Casts a ray each frame and messages the object it hits. start caches the camera and the weapon
 * objects reached through its CameraControl, while update uses only the camera and wepBehav.
 */
#include "level/Raycaster.h"

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace {
constexpr float kProbeRange = 100;
} // namespace

void Raycaster::start() {
    gw::Object& camera = gw::require(engine().findWithTag("MainCamera"));
    mainCamTransform = camera;
    CameraControlComponent = camera.getComponent<CameraControl>();
    weaponObj = CameraControlComponent->weaponObj;
    PlayerWeaponsComponent = weaponObj->getComponent<gw::WeaponInventory>();
    scriptLoaded = true;
}

void Raycaster::update() {
    // start does not look wepBehav up, so it must be assigned before the first update.
    if (wepBehav->unarmed) return;
    gw::RaycastHit hit;
    if (gw::Physics::raycast(mainCamTransform->transform().position(), wepBehav->lookDirection(), kProbeRange,
                             gw::kAllLayers, hit))
        if (gw::Object* hitObject = hit.object()) hitObject->sendMessage("HitByRay");
}
