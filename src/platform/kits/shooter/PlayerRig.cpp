#include "platform/kits/shooter/PlayerRig.h"

#include <memory>
#include <span>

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
#include "platform/kits/shooter/WeaponModel.h"
#include "platform/kits/shooter/WeaponSway.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"

namespace gw {

namespace {

// One row of kWeapons, filled by position, so the field order here is the order of the values
// there. The default for silenced lets a row leave it out.
struct WeaponStats {
    const char* name;
    bool automatic;
    float fireRate, damage, spread;
    int magazine, reserve;
    bool scoped;
    float zoomFov, readyTime;
    bool silenced = false;
};

// Slots 0..3 are the weapons the selection screens offer; slot 4 is the sniper rifle.
constexpr WeaponStats kWeapons[5] = {
    {"Pistol", false, 0.25f, 34, 1.5f, 12, 60, false, 0, 0.4f},
    {"Rifle", true, 0.1f, 25, 1.2f, 30, 150, false, 0, 0.5f},
    {"Silenced SMG", true, 0.07f, 18, 2.0f, 32, 160, false, 0, 0.45f, true}, // NPCs never hear it
    {"Machine Gun", true, 0.12f, 35, 2.5f, 60, 180, false, 0, 0.7f},
    {"Sniper", false, 1.2f, 150, 0.5f, 5, 25, true, 15, 0.8f},
};

// What each weapon looks like in the player's hands, grip at the holder's origin, barrel along +z.
// Materials: 0 dark metal, 1 wood, 2 olive polymer.
constexpr PrimitiveKind kBox = PrimitiveKind::Cube, kTube = PrimitiveKind::Cylinder;
// Rotations in degrees. The tubes have their length in the y size, and a quarter turn about x lays
// that length along the barrel.
constexpr Vec3 kAlongZ{90, 0, 0}, kGripTilt{15, 0, 0};
// Each row gives shape, position, size, rotation and an index into the three materials.
constexpr WeaponPart kPistolParts[] = {
    {kBox, {0, 0.035f, 0.08f}, {0.04f, 0.05f, 0.2f}, {}, 0},
    {kBox, {0, -0.035f, 0.0f}, {0.035f, 0.1f, 0.05f}, kGripTilt, 0},
};
constexpr WeaponPart kRifleParts[] = {
    {kBox, {0, 0.02f, 0.1f}, {0.06f, 0.08f, 0.36f}, {}, 0},
    {kTube, {0, 0.035f, 0.42f}, {0.025f, 0.3f, 0.025f}, kAlongZ, 0},
    {kBox, {0, 0, -0.16f}, {0.05f, 0.09f, 0.2f}, {}, 1},
    {kBox, {0, -0.07f, 0.14f}, {0.035f, 0.12f, 0.06f}, {-10, 0, 0}, 0},
    {kBox, {0, -0.06f, 0}, {0.035f, 0.09f, 0.04f}, kGripTilt, 1},
};
constexpr WeaponPart kSmgParts[] = {
    {kBox, {0, 0.02f, 0.08f}, {0.055f, 0.075f, 0.26f}, {}, 2},
    {kTube, {0, 0.03f, 0.26f}, {0.022f, 0.12f, 0.022f}, kAlongZ, 0},
    {kTube, {0, 0.03f, 0.39f}, {0.04f, 0.16f, 0.04f}, kAlongZ, 0}, // the silencer
    {kBox, {0, -0.1f, 0.1f}, {0.03f, 0.16f, 0.04f}, {}, 0},
    {kBox, {0, -0.06f, -0.02f}, {0.035f, 0.09f, 0.04f}, kGripTilt, 2},
};
constexpr WeaponPart kMachineGunParts[] = {
    {kBox, {0, 0.02f, 0.1f}, {0.09f, 0.11f, 0.42f}, {}, 2},
    {kTube, {0, 0.04f, 0.5f}, {0.04f, 0.4f, 0.04f}, kAlongZ, 0},
    {kBox, {0, -0.09f, 0.12f}, {0.1f, 0.1f, 0.12f}, {}, 0},
    {kBox, {0, 0, -0.17f}, {0.07f, 0.1f, 0.16f}, {}, 2},
    {kBox, {0, 0.1f, 0.1f}, {0.02f, 0.03f, 0.16f}, {}, 0},
};
constexpr WeaponPart kSniperParts[] = {
    {kBox, {0, 0.01f, 0.08f}, {0.05f, 0.07f, 0.5f}, {}, 1},
    {kTube, {0, 0.03f, 0.55f}, {0.022f, 0.5f, 0.022f}, kAlongZ, 0},
    {kTube, {0, 0.09f, 0.1f}, {0.045f, 0.28f, 0.045f}, kAlongZ, 0},
    {kBox, {0, -0.01f, -0.2f}, {0.05f, 0.1f, 0.22f}, {}, 1},
    {kBox, {0, -0.05f, 0.1f}, {0.03f, 0.05f, 0.06f}, {}, 0},
};
// The row index is the weapon slot, so this table, kWeapons and kWeaponModels must keep the same
// order. The spans let the part counts differ and point at constants that live as long as the
// program, so they can be handed out freely.
constexpr std::span<const WeaponPart> kWeaponParts[5] = {kPistolParts, kRifleParts, kSmgParts,
                                                         kMachineGunParts, kSniperParts};
// The models (assets/weapons), grip at the origin as above, and the prefix of the arms' clips for each.
constexpr const char* kWeaponModels[5][2] = {{"weapons/pistol.gltf", "pistol"},
                                             {"weapons/rifle.gltf", "rifle"},
                                             {"weapons/smg.gltf", "smg"},
                                             {"weapons/machine_gun.gltf", "machine_gun"},
                                             {"weapons/sniper.gltf", "sniper"}};

// Indexed by the material number in the part rows. The real materials and weaponPartColour both
// read it, which keeps pictures in step with the built weapons.
constexpr Color kWeaponColours[3] = {
    {0.13f, 0.13f, 0.14f, 1}, {0.38f, 0.24f, 0.13f, 1}, {0.24f, 0.26f, 0.18f, 1}};

// Shared by every weapon built, first person or held.
const std::array<MaterialPtr, 3>& weaponMaterials() {
    // Built on the first call and kept from then on. Since the pointers are shared, recolouring
    // one of these materials would show on every weapon that uses it.
    static const std::array<MaterialPtr, 3> materials = [] {
        std::array<MaterialPtr, 3> out;
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = std::make_shared<Material>("Standard");
            out[i]->setColor("_Color", kWeaponColours[i]);
        }
        return out;
    }();
    return materials;
}

} // namespace

// The result holds plain pointers into the scene's objects; they do not keep those objects alive
// and must not be used after the objects are destroyed.
PlayerRig buildPlayerRig(Scene& scene, Vec3 position, std::function<void(WeaponInventory&)> loadout) {
    PlayerRig rig;
    Object& player = scene.createObject("Player");
    player.setTag("Player");
    player.setLayer(kPlayerLayer);
    player.transform().setPosition(position);
    // Radius 0.4 and height 2. The walker sets the height again from its stance when it starts.
    player.addComponent<CapsuleCollider>(0.4f, 2.0f);
    player.addComponent<PlayerInput>();
    PlayerWalker& walker = player.addComponent<PlayerWalker>();
    player.addComponent<PlayerAiming>();
    ShooterPlayer& shooter = player.addComponent<ShooterPlayer>();
    player.addComponent<PlayerMover>();

    Object& lean = scene.createObject("Lean Point");
    lean.setLayer(kPlayerLayer);
    lean.transform().setParent(&player.transform(), false);
    // The walker's midPos is the eye height above the capsule's centre; the pivot below uses the
    // same offset. The walker moves this point sideways during a lean.
    lean.transform().setLocalPosition({0, walker.midPos, 0});
    SphereCollider& leanCollider = lean.addComponent<SphereCollider>(0.25f);
    // Off until the walker's lean is large enough to need a collider out there; the walker
    // switches it through leanCol.
    leanCollider.setEnabled(false);
    walker.leanObj = lean;
    walker.leanCol = Handle<Collider>(&leanCollider);

    Object& pivot = scene.createObject("Camera Pivot");
    // The pivot is not a child of the player, so it is placed in world space, and turning or
    // moving the body does not carry it along.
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
    // Must be set before the holder is activated, because it runs when the inventory wakes.
    inventory.loadout = std::move(loadout);
    holder.addComponent<WeaponSway>();
    // The links run both ways: the inventory knows its player, and the player knows the holder and
    // the camera.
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
        // Aiming cuts the spread to a quarter, so the pistol's 1.5 becomes 0.375, while a scoped
        // weapon has none when aimed.
        w.aimSpread = s.scoped ? 0.0f : s.spread * 0.25f;
        // The magazine starts full and the reserve is counted apart from it: the pistol has 12
        // rounds loaded and 60 more in ammo.
        w.magazineSize = w.bulletsLeft = s.magazine;
        w.ammo = s.reserve;
        w.scopeForcesFirstPerson = s.scoped;
        w.zoomFov = s.zoomFov;
        w.readyTime = s.readyTime;
        w.silenced = s.silenced;
        buildWeaponModel(o, weaponLook(i), weaponMaterials());
        // The order of insertion is the slot number, so the loop has to run from 0 upwards.
        inventory.weaponOrder.emplace_back(w);
        rig.weapons[static_cast<std::size_t>(i)] = &w;
    }
    // Bare hands are a Weapon too, but they stay out of weaponOrder and are reached through
    // unarmedWeapon, so slots 0 to 4 are left to the real weapons. No model is built for them.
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
    // Has to come after the last link above: waking the inventory earlier would run the loadout
    // against a half-filled weapon list.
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

// An outside slot gives an empty string and not null, so the result can be used as text without a
// check.
const char* weaponName(int slot) { return slot >= 0 && slot < 5 ? kWeapons[slot].name : ""; }

std::span<const WeaponPart> weaponParts(int slot) {
    return slot >= 0 && slot < 5 ? kWeaponParts[slot] : std::span<const WeaponPart>();
}

WeaponLook weaponLook(int slot) {
    // Slots are checked before the tables are indexed; -1 and 5 both give the empty look.
    if (slot < 0 || slot >= 5) return {};
    return {kWeaponModels[slot][0], kWeaponModels[slot][1], kWeaponParts[slot]};
}

// Does no range check of its own: an outside slot passes the empty look from weaponLook on to the
// builder.
SkinnedMeshRenderer& buildHeldWeapon(Object& parent, int slot, Renderer& hand) {
    return buildWeaponLook(parent, weaponLook(slot), weaponMaterials(), &hand, false);
}

Color weaponPartColour(int material) {
    // An unknown material number falls back to the first colour, dark metal.
    return material >= 0 && material < 3 ? kWeaponColours[material] : kWeaponColours[0];
}

} // namespace gw
