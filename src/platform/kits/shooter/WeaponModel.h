#pragma once
// The weapon as the player sees it in first person: a few primitive parts on a child object "Model" of
// the weapon, laid out in the weapon holder's space (+z along the barrel, +y up). Shown while the
// player's camera is in first person; hidden in third person and while looking through a scope.
#include <span>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/math/Vector.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace gw {

class PlayerCameraLink;
class ShooterPlayer;
class Weapon;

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

class WeaponModel : public Behaviour {
  public:
    const char* typeName() const override { return "WeaponModel"; }

    Handle<Object> model; ///< the parts' parent

  protected:
    void start() override;
    void lateUpdate() override;

  private:
    PlayerCameraLink* link_ = nullptr; // the camera above the weapon, when it has one
    Handle<Weapon> weapon_;
    Handle<ShooterPlayer> player_;
};

// Adds the model of `parts` to `weapon` (its WeaponModel and child "Model", under which "Muzzle" marks
// the barrel's end and becomes the weapon's muzzle); an index outside `materials` gives an error line
// and the part is left out.
WeaponModel& buildWeaponModel(Object& weapon, std::span<const WeaponPart> parts,
                              std::span<const MaterialPtr> materials);

} // namespace gw
