/*
 * Eases a slowed time scale back to 1, works out the aiming flag from the input and the current
 * weapon, and casts the use ray. Damage comes in through applyDamage, which logs the blow and,
 * once hit points run out, sets the dead flag before starting the fail routine. That flag then
 * stops aiming, use and further damage, while the time easing goes on.
 */
#include "platform/kits/shooter/ShooterPlayer.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/physics/Physics.h"

namespace gw {

PlayerWalker* ShooterPlayer::walker() const { return walker_.get(); }

WeaponInventory* ShooterPlayer::inventory() const {
    Object* holder = weaponObj.get();
    return holder ? holder->getComponent<WeaponInventory>() : nullptr;
}

void ShooterPlayer::start() {
    input_ = object().getComponent<PlayerInput>();
    walker_ = object().getComponent<PlayerWalker>();
    if (removeRoot && transform().parent()) transform().setParent(nullptr);
}

void ShooterPlayer::update() {
    Engine& e = engine();
    const Time& t = e.time();
    // A scale of 0 is left alone, so the freeze set by failRoutine stays. Example: scale 0.3 and
    // 0.005 s of game time give 0.315.
    if (bulletTime && t.timeScale > 0 && t.timeScale < 1) {
        float scale = std::min(1.0f, t.timeScale + 3.0f * t.deltaTime);
        if (std::fabs(scale - 1.0f) < 0.05f) scale = 1.0f;
        e.setTimeScale(scale, "ShooterPlayer");
    }
    if (dead || t.deltaTime <= 0) return;
    const PlayerInput* in = input_.get();
    const WeaponInventory* inv = inventory();
    const Weapon* w = inv ? inv->currentWeapon.get() : nullptr;
    zoomed = in && in->aimHeld && w && !w->unarmed;
    if (in && in->usePressed) useAction();
}

void ShooterPlayer::useAction() {
    const Object* cam = cameraObj.get();
    if (!cam || dead) return;
    RaycastHit hit;
    const Transform& view = cam->transform();
    if (!Physics::raycast(view.position(), view.forward(), useReach, kPlayerBlockingMask, hit)) return;
    Object* target = hit.object();
    if (!target) return;
    // The layer is read from the struck object, but the command target may sit on a parent. An NPC
    // that refuses still ends the use, with no group move.
    if (target->layer() == kNpcLayer) {
        if (NpcCommandTarget* npc = target->getComponentInParent<NpcCommandTarget>();
            npc && npc->acceptsPlayerCommand())
            npc->commandFromPlayer();
        return;
    }
    if (target->layer() != kSceneryLayer) return;
    if (Object* registry = engine().find(kNpcRegistryObjectName))
        if (NpcGroupCommand* group = registry->getComponent<NpcGroupCommand>()) group->groupMove(hit.point);
}

void ShooterPlayer::applyDamage(float amount, Vec3 attackerPosition, Object* attacker, DamageKind) {
    // Written as a negation so that NaN is turned away along with zero and negative amounts.
    if (dead || invulnerable || !(amount > 0)) return;
    hitPoints -= amount;
    // Stored before the count rises: the fifth blow has hitsTaken 4 and overwrites slot 0.
    attackerPositions[static_cast<std::size_t>(hitsTaken % kRememberedAttackers)] = attackerPosition;
    ++hitsTaken;
    lastDamageTime = static_cast<float>(engine().time().time);
    if (Trace::on()) {
        const Vec3 at = object().transform().position();
        Trace::event("player hit",
                     {{"by", attacker ? std::string_view(attacker->name()) : std::string_view()},
                      {"damage", amount},
                      {"hitPoints", std::fmax(hitPoints, 0.0f)},
                      {"x", at.x},
                      {"y", at.y},
                      {"z", at.z}});
    }
    if (hitPoints > 0) return;
    hitPoints = 0;
    dead = true;
    zoomed = false;
    startRoutine(failRoutine(), "PlayerDeath");
}

Routine ShooterPlayer::failRoutine() {
    // The wait has to come before the freeze, since game time stands still at scale 0.
    co_await WaitSeconds{0.8f};
    if (levelFailHook) levelFailHook();
    engine().setTimeScale(0, "ShooterPlayer");
}

} // namespace gw
