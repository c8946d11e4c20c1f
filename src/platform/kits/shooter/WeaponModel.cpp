#include "platform/kits/shooter/WeaponModel.h"

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/Quaternion.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace gw {

namespace {

// The arms' clips for a weapon: its four states bound to PREFIX_idle, _fire, _reload and _switch.
std::shared_ptr<const CharacterClipSet> armsClipsFor(const char* prefix) {
    auto set = std::make_shared<CharacterClipSet>();
    const std::string p = prefix;
    set->states = {{"Idle", p + "_idle", true, 0.15f},
                   {"Fire", p + "_fire", false, 0.03f},
                   {"Reload", p + "_reload", false, 0.12f},
                   {"Switch", p + "_switch", false, 0}};
    set->otherwise = set->states.front();
    set->deathClips.clear();
    set->aimBones.clear();
    return set;
}

} // namespace

void WeaponModel::start() {
    link_ = object().getComponentInParent<PlayerCameraLink>();
    if (Weapon* w = object().getComponent<Weapon>()) weapon_ = *w;
    // Without an inventory above the weapon, player_ and inventory_ stay empty: the weapon then
    // never counts as scoped and never reports Switch.
    if (WeaponInventory* inv = object().getComponentInParent<WeaponInventory>()) {
        inventory_ = *inv;
        // Copied once, so the inventory's player must be set by now; a later change there is not
        // seen here.
        player_ = inv->player;
    }
}

void WeaponModel::lateUpdate() {
    Object* m = model.get();
    if (!m) return;
    const Weapon* w = weapon_.get();
    const ShooterPlayer* p = player_.get();
    const bool scoped = w && p && w->scopeForcesFirstPerson && p->zoomed;
    // A missing link counts as first person and a missing weapon or player as unscoped, so the
    // model shows unless something hides it.
    const bool show = !(link_ && link_->thirdPersonView()) && !scoped;
    if (m->activeSelf() != show) m->setActive(show);
}

void WeaponModel::armsCues(CharacterCues& cues) const {
    const Weapon* w = weapon_.get();
    if (!w) return;
    const auto now = static_cast<float>(engine().time().time);
    const WeaponInventory* inv = inventory_.get();
    // The order of the tests is the priority: drawing, then reloading, then firing. The inventory
    // can hold several weapons, so its switch counts only for the one being taken.
    if (inv && inv->switching && inv->currentWeapon == w) {
        cues.state = "Switch";
        cues.stateTime = now - inv->switchTime;
    } else if (w->reloading) {
        cues.state = "Reload";
        // The start is worked back from the end: a 2 s reload ending at 12 began at 10, so at 10.5
        // the state is 0.5 s old.
        cues.stateTime = now - (w->reloadEndsAt() - w->reloadTime);
    } else if (now < w->lastShotTime + w->fireRate) {
        // With a fireRate of 0.1, a shot at 5.0 holds Fire until 5.1, and a new shot starts the
        // state time again from zero.
        cues.state = "Fire";
        cues.stateTime = now - w->lastShotTime;
    } else {
        cues.state = "Idle";
        // No start of idling is recorded, so the running game time stands in for the time spent in
        // it.
        cues.stateTime = now;
    }
}

SkinnedMeshRenderer& buildWeaponLook(Object& parent, const WeaponLook& look,
                                     std::span<const MaterialPtr> materials, Renderer* holder, bool inFront) {
    Scene& scene = parent.scene();
    Object& object = scene.createObject("Weapon Look", parent);
    object.setLayer(parent.layer());
    // A weapon has no clips of its own: it rests as modelled.
    static const auto still = std::make_shared<const CharacterClipSet>();
    auto& shown = object.addComponent<SkinnedMeshRenderer>(look.model, still);
    shown.setPlainFigureWhenMissing(false);
    shown.setDrawnInFront(inFront);
    if (!materials.empty()) shown.setSharedMaterial(materials.front());
    // In view, a weapon whose arms cannot be loaded rests at the grip; in a person's hand it goes with
    // the hand or not at all.
    if (holder) shown.attachTo(*holder, "weapon", "grip", {}, inFront);
    int index = 0;
    for (const WeaponPart& part : look.parts) {
        // Counted from 1 and before the check, so skipped parts count too and the number in the
        // error line matches the part's place in the list.
        ++index;
        // The sign is tested first because a negative index cast to size_t would become huge. With
        // no materials every part is left out. Checking before createObject avoids leaving an
        // empty Part behind.
        if (part.material < 0 || static_cast<std::size_t>(part.material) >= materials.size()) {
            Log::error("WeaponModel: part " + std::to_string(index) + " of the stand-in for " + look.model +
                       " names material " + std::to_string(part.material) + " of " +
                       std::to_string(materials.size()));
            continue;
        }
        Object& o = scene.createObject("Part", object);
        o.setLayer(parent.layer());
        // With a holder the same pose is passed again below as a matrix relative to the socket, so
        // keep the two alike.
        o.transform().setLocalPosition(part.position);
        o.transform().setLocalRotation(Quat::euler(part.rotation));
        Renderer& r = o.addComponent<Renderer>(Mesh::primitive(part.kind, part.size));
        r.setSharedMaterial(materials[static_cast<std::size_t>(part.material)]);
        r.setDrawnInFront(inFront); // a wall close by never cuts into the weapon in hand
        r.setStandInFor(shown);
        if (holder)
            r.attachTo(*holder, "weapon", {},
                       Mat4::translation(part.position) * Mat4::rotation(Quat::euler(part.rotation)));
    }
    return shown;
}

WeaponModel& buildWeaponModel(Object& weapon, const WeaponLook& look,
                              std::span<const MaterialPtr> materials) {
    Object& model = weapon.scene().createObject("Model", weapon);
    model.setLayer(weapon.layer());
    Object& armsObject = weapon.scene().createObject("Arms", model);
    armsObject.setLayer(weapon.layer());
    // The arms must exist before the look is built, as they are the holder it is attached to.
    auto& arms =
        armsObject.addComponent<SkinnedMeshRenderer>("weapons/arms.gltf", armsClipsFor(look.armsClips));
    arms.setPlainFigureWhenMissing(false);
    arms.setDrawnInFront(true);
    if (!materials.empty()) arms.setSharedMaterial(materials.front());
    SkinnedMeshRenderer& shown = buildWeaponLook(model, look, materials, &arms, true);

    // The stand-in's barrel end: the front of the part reaching furthest along +z (a tube turned 90
    // degrees about x lies along z, its length then being its y size).
    Vec3 tip{0, 0, 0};
    for (const WeaponPart& part : look.parts) {
        const bool alongZ = part.kind == PrimitiveKind::Cylinder && part.rotation.x == 90;
        const float front = part.position.z + (alongZ ? part.size.y : part.size.z) / 2;
        // A tube centred at z 0.4 with a y size of 0.3 ends at 0.4 + 0.15 = 0.55. The tip starts
        // at the origin and moves only for a part reaching further, so it stays there if nothing
        // passes z = 0.
        if (front > tip.z) tip = {part.position.x, part.position.y, front};
    }
    Object& muzzle = weapon.scene().createObject("Muzzle", model);
    muzzle.setLayer(weapon.layer());
    muzzle.transform().setLocalPosition(tip);
    if (Weapon* w = weapon.getComponent<Weapon>()) {
        w->muzzle = muzzle;
        w->model = Handle<Renderer>(shown);
    }

    WeaponModel& viewModel = weapon.addComponent<WeaponModel>();
    viewModel.model = model;
    viewModel.arms = arms;
    viewModel.shown = shown;
    // The cue source captures a handle rather than a reference, so once the WeaponModel is gone it
    // leaves the cues alone.
    const Handle<WeaponModel> self(viewModel);
    arms.setCueSource([self](CharacterCues& cues) {
        if (const WeaponModel* m = self.get()) m->armsCues(cues);
    });
    return viewModel;
}

} // namespace gw
