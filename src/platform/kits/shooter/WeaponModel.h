#pragma once
// The weapon as the player sees it in first person, on a child object "Model" of the weapon: the arms
// in view (assets/weapons/arms.gltf) holding the weapon's own model (assets/weapons/NAME.gltf) in their
// right hand, playing the arms' clips for the weapon's state (drawn, fired, reloading, idle). Laid out in
// the weapon holder's space (+z along the barrel, +y up, the grip at the origin). Shown while the
// player's camera is in first person; hidden in third person and while looking through a scope.
//
// When the weapon's file cannot be loaded its stand-in shows instead: a few primitive parts, which are
// also what the layout of the view was made for; without the arms' file the weapon stays at rest, with
// no hands. Either gives one error line naming the file. Headless runs load neither.
#include <span>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace gw {

class PlayerCameraLink;
class ShooterPlayer;
class SkinnedMeshRenderer;
class Weapon;
class WeaponInventory;
struct CharacterCues;

// The nearest a camera's near plane may be for the rig's models to stay whole, from the hip and the aim
// positions alike (the stocks come back to 0.08 m from the eye).
constexpr float kWeaponModelNearPlane = 0.05f;

struct WeaponPart {
    PrimitiveKind kind;
    Vec3 position;    ///< centre, in the weapon's space
    Vec3 size;        ///< full extents (a cylinder's length is y before `rotation`)
    Vec3 rotation;    ///< degrees
    int material = 0; ///< index into the materials given to buildWeaponModel
};

// What a weapon looks like: its model and the primitive parts that stand in for it.
struct WeaponLook {
    const char* model = "";     ///< relative to assets/, e.g. "weapons/rifle.gltf"
    const char* armsClips = ""; ///< the arms' clips for it are PREFIX_idle, _fire, _reload and _switch
    std::span<const WeaponPart> parts;
};

class WeaponModel : public Behaviour {
  public:
    const char* typeName() const override { return "WeaponModel"; }

    Handle<Object> model;              ///< the arms' and the weapon's parent
    Handle<SkinnedMeshRenderer> arms;  ///< the arms in view
    Handle<SkinnedMeshRenderer> shown; ///< the weapon's model in their hand

    // The arms' state from the weapon's: "Switch" while it is being drawn, "Reload", "Fire" until the
    // next shot may go, else "Idle"; with the seconds spent in it.
    void armsCues(CharacterCues& cues) const;

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    PlayerCameraLink* link_ = nullptr; // the camera above the weapon, when it has one
    Handle<Weapon> weapon_;
    Handle<ShooterPlayer> player_;
    Handle<WeaponInventory> inventory_;
};

// The weapon's model on a child "Weapon Look" of `parent`: its renderer (drawn in front when `inFront`)
// and, under it, the stand-in parts; with `holder`, all are held by the holder's "weapon" socket by the
// model's "grip". A part naming a material outside `materials` gives an error line and is left out.
SkinnedMeshRenderer& buildWeaponLook(Object& parent, const WeaponLook& look,
                                     std::span<const MaterialPtr> materials, Renderer* holder, bool inFront);

// Adds the first-person model of `look` to `weapon`: its WeaponModel and child "Model" with the arms, the
// weapon's look in their hand and "Muzzle" at the stand-in's barrel end (where shots flash when the
// model is not shown).
WeaponModel& buildWeaponModel(Object& weapon, const WeaponLook& look, std::span<const MaterialPtr> materials);

} // namespace gw
