#include "platform/kits/shooter/WeaponModel.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/Quaternion.h"

namespace gw {

void WeaponModel::start() {
    link_ = object().getComponentInParent<PlayerCameraLink>();
    if (Weapon* w = object().getComponent<Weapon>()) weapon_ = *w;
    if (const WeaponInventory* inv = object().getComponentInParent<WeaponInventory>()) player_ = inv->player;
}

void WeaponModel::lateUpdate() {
    Object* m = model.get();
    if (!m) return;
    const Weapon* w = weapon_.get();
    const ShooterPlayer* p = player_.get();
    const bool scoped = w && p && w->scopeForcesFirstPerson && p->zoomed;
    const bool show = !(link_ && link_->thirdPersonView()) && !scoped;
    if (m->activeSelf() != show) m->setActive(show);
}

WeaponModel& buildWeaponModel(Object& weapon, std::span<const WeaponPart> parts,
                              std::span<const MaterialPtr> materials) {
    Object& model = weapon.scene().createObject("Model", weapon);
    model.setLayer(weapon.layer());
    int index = 0;
    for (const WeaponPart& part : parts) {
        ++index;
        if (part.material < 0 || static_cast<std::size_t>(part.material) >= materials.size()) {
            Log::error("WeaponModel: part " + std::to_string(index) + " of " + weapon.name() +
                       " names material " + std::to_string(part.material) + " of " +
                       std::to_string(materials.size()));
            continue;
        }
        Object& o = weapon.scene().createObject("Part", model);
        o.setLayer(weapon.layer());
        o.transform().setLocalPosition(part.position);
        o.transform().setLocalRotation(Quat::euler(part.rotation));
        Renderer& r = o.addComponent<Renderer>(Mesh::primitive(part.kind, part.size));
        r.setSharedMaterial(materials[static_cast<std::size_t>(part.material)]);
        r.setDrawnInFront(true); // a wall close by never cuts into the weapon in hand
    }
    // The barrel's end: the front of the part reaching furthest along +z (a tube turned 90 degrees about x
    // lies along z, its length then being its y size). Shots flash and start their tracers there.
    Vec3 tip{0, 0, 0};
    for (const WeaponPart& part : parts) {
        const bool alongZ = part.kind == PrimitiveKind::Cylinder && part.rotation.x == 90;
        const float front = part.position.z + (alongZ ? part.size.y : part.size.z) / 2;
        if (front > tip.z) tip = {part.position.x, part.position.y, front};
    }
    Object& muzzle = weapon.scene().createObject("Muzzle", model);
    muzzle.setLayer(weapon.layer());
    muzzle.transform().setLocalPosition(tip);
    if (Weapon* w = weapon.getComponent<Weapon>()) w->muzzle = muzzle;

    WeaponModel& viewModel = weapon.addComponent<WeaponModel>();
    viewModel.model = model;
    return viewModel;
}

} // namespace gw
