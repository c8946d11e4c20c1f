/*
 * Runs a timed spawn loop with limits. start sets the first due time, and update makes at most one
 * NPC per call once the time, total and live limits allow it. spawnNpc can also be called
 * directly; it skips those limits but still raises spawnedTotal. Each brain is stored with an
 * owner handle, so an NPC that vanishes without a forget call stops counting as live too.
 */
#include "platform/kits/shooter/NpcSpawner.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/WaypointGroup.h"

namespace gw {

void NpcSpawner::start() { nextSpawnTime_ = engine().time().time + spawnDelay; }

void NpcSpawner::update() {
    if (engine().time().time < nextSpawnTime_) return;
    if (totalSpawns > 0 && spawnedTotal >= totalSpawns) return;
    // Returning before the timer moves lets a freed place be filled at the next update if the
    // interval has already passed.
    if (static_cast<int>(liveCount()) >= maxActive) return;
    // Moved before the attempt, so a failing template also waits out the interval.
    nextSpawnTime_ = engine().time().time + spawnInterval;
    spawnNpc();
}

NpcBrain* NpcSpawner::spawnNpc() {
    if (!npcTemplate) {
        Log::error("NpcSpawner '" + name() + "': no NPC template to spawn from");
        return nullptr;
    }
    Object& npc = npcTemplate(object().scene());
    // Counted before the brain check, so an NPC built without a brain still uses up one of
    // totalSpawns.
    ++spawnedTotal;
    if (npc.activeSelf()) npc.setActive(false);
    npc.transform().setPositionAndRotation(transform().position(), transform().rotation());
    npc.setActive(true);
    NpcBrain* brain = npc.getComponent<NpcBrain>();
    if (!brain) {
        Log::error("NpcSpawner '" + name() + "': the template built '" + npc.name() + "' without a brain");
        return nullptr;
    }
    std::erase_if(spawned_, [](const Entry& e) { return !e.owner; });
    spawned_.push_back({Handle<Behaviour>(brain->npcBehaviour()), brain});

    WaypointGroup* group = waypointGroup.get();
    brain->npcHandOver(*this, huntPlayer, group, firstWaypoint);
    brain->npcSpawn();
    if (huntPlayer) {
        if (const PlayerWalker* walker = brain->npcPlayerWalker())
            brain->npcGoToPosition(walker->transform().position(), true);
    } else if (const Object* waypoint = group ? group->at(firstWaypoint - 1) : nullptr) {
        brain->npcGoToPosition(waypoint->transform().position(), true);
    }
    return brain;
}

void NpcSpawner::forget(NpcBrain& brain) {
    std::erase_if(spawned_, [&brain](const Entry& e) { return !e.owner || e.brain == &brain; });
}

std::size_t NpcSpawner::liveCount() const {
    return static_cast<std::size_t>(
        std::count_if(spawned_.begin(), spawned_.end(), [](const Entry& e) { return bool(e.owner); }));
}

} // namespace gw
