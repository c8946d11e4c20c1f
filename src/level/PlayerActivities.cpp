/*
 * Strikes down enemies that touch the player's sphere trigger. onTriggerEnter filters by tag and
 * trigger state, then starts one timed routine per enemy.
 */
#include "level/PlayerActivities.h"

#include "level/GamePlaymanager.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/Collider.h"

void PlayerActivities::start() {
    rtac = gw::require(object().getComponent<gw::AnimationController>()).graph();
}

void PlayerActivities::onTriggerEnter(gw::Collider& other) {
    if (!other.object().compareTag("Enemy")) return;
    if (!gw::require(object().getComponent<gw::SphereCollider>()).isEnabled()) return;
    // Each enemy gets its own reaction, so two arriving within 0.1 s are both struck.
    startRoutine(humanReaction(other.object().getComponent<gw::AnimationController>()), "humanReaction");
}

gw::Routine PlayerActivities::humanReaction(gw::Handle<gw::AnimationController> enemy) {
    co_await gw::WaitSeconds{0.1f};
    // Switched off only after the first 0.1 s, which leaves a short window for further enemies to
    // enter.
    gw::require(object().getComponent<gw::SphereCollider>()).setEnabled(false);
    co_await gw::WaitSeconds{GamePlaymanager::_instance->atkTime};
    enemy->setBool("isBigBlowDeath", true);
    co_await gw::WaitSeconds{0.1f};
    // The flag is a pulse, held for 0.1 s and then cleared.
    enemy->setBool("isBigBlowDeath", false);
}
