/*
 * Sends its NPC when the player stays in the volume, then waits in update() for the arrival. The
 * followed flag lives in the brain and is shared by the triggers of a chain: the next trigger is
 * activated early, but the flag holds it back until this one clears it. update() needs no check of
 * ready_, because waiting_ becomes true only past that check.
 */
#include "platform/kits/shooter/NpcMoveTrigger.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace gw {

NpcMoveTarget* NpcMoveTrigger::target() const {
    const Object* o = npc.get();
    return o ? o->getComponent<NpcMoveTarget>() : nullptr;
}

void NpcMoveTrigger::start() {
    const std::string who = "NpcMoveTrigger '" + object().name() + "': ";
    if (!npc)
        Log::error(who + "no NPC is set; the trigger does nothing");
    else if (!target())
        Log::error(who + "'" + npc->name() + "' has no NPC brain; the trigger does nothing");
    else if (!destination)
        Log::error(who + "no destination is set; the trigger does nothing");
    else
        ready_ = true;
    if (NpcMoveTarget* brain = ready_ ? target() : nullptr) brain->triggerLeadsPlayer();
    // Comes last, so a trigger that has to wait its turn has already marked its NPC as led.
    if (!startingTrigger) object().setActive(false);
}

void NpcMoveTrigger::onTriggerStay(Collider& other) {
    if (!ready_ || waiting_ || !other.object().compareTag("Player")) return;
    NpcMoveTarget* brain = target();
    if (!brain || !brain->triggerTargetEnabled() || brain->triggerFollowed()) return;
    brain->triggerGoTo(destination->transform().position(), run);
    if (!replyClips.empty()) {
        // The pick is used as an index, so this relies on the integer range leaving out its upper
        // bound.
        const int pick = engine().random().range(0, static_cast<int>(replyClips.size()));
        if (const AudioClipPtr& clip = replyClips[static_cast<std::size_t>(pick)]) brain->triggerSpeak(clip);
    }
    if (Object* next = nextTrigger.get()) next->setActive(true);
    brain->setTriggerFollowed(true);
    player_ = other.object();
    waiting_ = true;
}

void NpcMoveTrigger::update() {
    if (!waiting_) return;
    NpcMoveTarget* brain = target();
    if (!brain) return;
    const Vec3 goal = destination->transform().position();
    // An NPC exactly at the radius still counts as on its way.
    if (distance(npc->transform().position(), goal) >= brain->triggerArrivalRadius()) return;
    waiting_ = false;
    if (const Object* player = player_.get())
        brain->triggerTurnTowards(player->transform().position(), 10, 2);
    brain->setTriggerFollowed(false);
    object().setActive(false);
}

} // namespace gw
