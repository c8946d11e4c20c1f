#pragma once
// Builds the player's objects the way the camera and the NPCs expect them:
//
//   "Player" (tag "Player", layer 11): CapsuleCollider, PlayerInput, PlayerWalker, PlayerAiming,
//            ShooterPlayer, PlayerMover; child "Lean Point" (layer 11, SphereCollider, off)
//   "Camera Pivot": PlayerLook, CameraAnimation; child "Main Camera" (tag "MainCamera"):
//            AnimationController; child "Weapon Holder": WeaponInventory, WeaponSway, and the weapons
//            (slots 0..4: "Pistol", "Rifle", "Silenced SMG", "Machine Gun", "Sniper", each with its
//            WeaponModel and child "Model"; then "Unarmed", empty-handed).
//
// The game adds its camera behaviour to the main camera; nothing is owned until the loadout runs.
#include <array>
#include <functional>
#include <span>

#include "platform/kits/shooter/WeaponModel.h"
#include "platform/math/Vector.h"

namespace gw {

class Scene;
class Object;
class ShooterPlayer;
class PlayerWalker;
class PlayerLook;
class WeaponInventory;
class Weapon;
class Renderer;
class SkinnedMeshRenderer;

struct PlayerRig {
    Object* player = nullptr;
    Object* leanPoint = nullptr;
    Object* pivot = nullptr;
    Object* camera = nullptr;
    Object* weaponHolder = nullptr;
    ShooterPlayer* shooter = nullptr;
    PlayerWalker* walker = nullptr;
    PlayerLook* look = nullptr;
    WeaponInventory* inventory = nullptr;
    std::array<Weapon*, 5> weapons{};
    Weapon* unarmed = nullptr;
};

// `position` is where the capsule's centre starts; `loadout` becomes the inventory's wake hook (the weapon
// holder wakes only once it is complete, also in a running scene).
PlayerRig buildPlayerRig(Scene& scene, Vec3 position, std::function<void(WeaponInventory&)> loadout = {});

// The rig's weapons for pictures of them (the menu's preview): a slot's name ("" outside 0..4), its
// stand-in model's parts (none outside 0..4) and the colour of a part's material.
const char* weaponName(int slot);
std::span<const WeaponPart> weaponParts(int slot);
// A slot's model, arms' clips and stand-in (empty outside 0..4).
WeaponLook weaponLook(int slot);
// The weapon of `slot` in someone's hand: its look under `parent`, held by `hand`'s "weapon" socket (a
// person's model), drawn as the world is. Nothing is loaded until it is drawn.
SkinnedMeshRenderer& buildHeldWeapon(Object& parent, int slot, Renderer& hand);
Color weaponPartColour(int material);

} // namespace gw
