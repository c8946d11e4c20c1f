#pragma once
// The weapon ray probe: every frame a ray from the main camera along the weapon's aim, up to 100 units,
// sends "HitByRay" to what it hits (unless the weapon is the bare hands).
#include "camera/CameraControl.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"

class Raycaster : public gw::Behaviour {
  public:
    bool scriptLoaded = false;
    gw::Handle<gw::Object> mainCamTransform; ///< the main camera (tag "MainCamera")
    gw::Handle<gw::Weapon> wepBehav;
    gw::Handle<CameraControl> CameraControlComponent;
    gw::Handle<gw::Object> weaponObj;
    gw::Handle<gw::WeaponInventory> PlayerWeaponsComponent;

    const char* typeName() const override { return "Raycaster"; }

  protected:
    void start() override;
    void update() override;
};
