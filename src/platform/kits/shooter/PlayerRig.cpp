#include "platform/kits/shooter/PlayerRig.h"

#include "platform/anim/AnimationController.h"
#include "platform/core/Scene.h"
#include "platform/kits/shooter/CameraAnimation.h"
#include "platform/kits/shooter/PlayerAiming.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerLook.h"
#include "platform/kits/shooter/PlayerMover.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/kits/shooter/WeaponSway.h"
#include "platform/physics/Collider.h"

namespace gw {

namespace {

struct WeaponStats {
    const char* name;
    bool automatic;
    float fireRate, damage, spread;
    int magazine, reserve;
    bool scoped;
    float zoomFov, readyTime;
};

// Slots 0..3 are the weapons the selection screens offer; slot 4 is the sniper rifle.
constexpr WeaponStats kWeapons[5] = {
    {"Pistol", false, 0.25f, 34, 1.5f, 12, 60, false, 0, 0.4f},
    {"Rifle", true, 0.1f, 25, 1.2f, 30, 150, false, 0, 0.5f},
    {"SMG", true, 0.07f, 18, 2.0f, 32, 160, false, 0, 0.45f},
    {"Machine Gun", true, 0.12f, 35, 2.5f, 60, 180, false, 0, 0.7f},
    {"Sniper", false, 1.2f, 150, 0.5f, 5, 25, true, 15, 0.8f},
};

} // namespace

PlayerRig buildPlayerRig(Scene& scene, Vec3 position, std::function<void(WeaponInventory&)> loadout) {
    PlayerRig rig;
    Object& player = scene.createObject("Player");
    player.setTag("Player");
    player.setLayer(kPlayerLayer);
    player.transform().setPosition(position);
    player.addComponent<CapsuleCollider>(0.4f, 2.0f);
    player.addComponent<PlayerInput>();
    PlayerWalker& walker = player.addComponent<PlayerWalker>();
    player.addComponent<PlayerAiming>();
    ShooterPlayer& shooter = player.addComponent<ShooterPlayer>();
    player.addComponent<PlayerMover>();

    Object& lean = scene.createObject("Lean Point");
    lean.setLayer(kPlayerLayer);
    lean.transform().setParent(&player.transform(), false);
    lean.transform().setLocalPosition({0, walker.midPos, 0});
    SphereCollider& leanCollider = lean.addComponent<SphereCollider>(0.25f);
    leanCollider.setEnabled(false);
    walker.leanObj = lean;
    walker.leanCol = Handle<Collider>(&leanCollider);

    Object& pivot = scene.createObject("Camera Pivot");
    pivot.transform().setPosition(position + Vec3{0, walker.midPos, 0});
    PlayerLook& look = pivot.addComponent<PlayerLook>();
    pivot.addComponent<CameraAnimation>();
    walker.look = look;

    Object& camera = scene.createObject("Main Camera");
    camera.setTag("MainCamera");
    camera.transform().setParent(&pivot.transform(), false);
    camera.addComponent<AnimationController>();

    Object& holder = scene.createObject("Weapon Holder");
    holder.setActive(false); // wakes complete, below
    holder.transform().setParent(&camera.transform(), false);
    WeaponInventory& inventory = holder.addComponent<WeaponInventory>();
    inventory.loadout = std::move(loadout);
    holder.addComponent<WeaponSway>();
    inventory.player = shooter;
    shooter.weaponObj = holder;
    shooter.cameraObj = camera;

    for (int i = 0; i < 5; ++i) {
        const WeaponStats& s = kWeapons[i];
        Object& o = scene.createObject(s.name);
        o.transform().setParent(&holder.transform(), false);
        Weapon& w = o.addComponent<Weapon>();
        w.displayName = s.name;
        w.automatic = s.automatic;
        w.fireRate = s.fireRate;
        w.damage = s.damage;
        w.spread = s.spread;
        w.aimSpread = s.scoped ? 0.0f : s.spread * 0.25f;
        w.magazineSize = w.bulletsLeft = s.magazine;
        w.ammo = s.reserve;
        w.scopeForcesFirstPerson = s.scoped;
        w.zoomFov = s.zoomFov;
        w.readyTime = s.readyTime;
        inventory.weaponOrder.emplace_back(w);
        rig.weapons[static_cast<std::size_t>(i)] = &w;
    }
    Object& hands = scene.createObject("Unarmed");
    hands.transform().setParent(&holder.transform(), false);
    Weapon& unarmed = hands.addComponent<Weapon>();
    unarmed.displayName = "Unarmed";
    unarmed.unarmed = true;
    unarmed.fireRate = 0.6f;
    unarmed.damage = 20;
    unarmed.meleeSwingDelay = 0.25f;
    unarmed.readyTime = 0.2f;
    unarmed.magazineSize = 1;
    unarmed.bulletsLeft = unarmed.ammo = 0;
    inventory.unarmedWeapon = unarmed;
    holder.setActive(true);

    rig.player = &player;
    rig.leanPoint = &lean;
    rig.pivot = &pivot;
    rig.camera = &camera;
    rig.weaponHolder = &holder;
    rig.shooter = &shooter;
    rig.walker = &walker;
    rig.look = &look;
    rig.inventory = &inventory;
    rig.unarmed = &unarmed;
    return rig;
}

} // namespace gw
