/*
 * Soldier-side adapter: the calls here turn requests from the kit's spawner, damage, registry and
 * trigger code into writes to the state inherited from AICore. The running routines read those
 * fields on their next pass, so most calls return before the NPC visibly reacts. The exception is
 * the turn request, which starts a routine at once.
 */
#include "npc/AI.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/NpcSpawner.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/WaypointGroup.h"

AI::AI() : AICore(Kind::Soldier) {}

gw::PlayerWalker* AI::npcPlayerWalker() const { return FPSWalker.get(); }
gw::NpcSpawner* AI::npcSpawner() const { return NPCSpawnerComponent.get(); }
gw::AudioSource* AI::npcVoice() { return vocalFx.get(); }
void AI::npcTargetPlayer(const char* why) {
    retargetPlayer(why);
    TargetAIComponent.reset();
}

void AI::npcTargetNpc(gw::NpcBrain& other, const char* why) {
    TargetAIComponent = dynamic_cast<AI*>(&other.npcBehaviour());
    targetEyeHeight = other.npcEyeHeight();
    setTarget(&other.npcBehaviour().object(), why);
}

void AI::npcMarkDamaged(bool byPlayer) {
    if (byPlayer) playerAttacked = true;
    damaged = true;
}

// Meant to precede npcSpawn(), because SpawnNPC picks the root routine from these fields. A false
// hunt leaves an already set huntPlayer alone.
void AI::npcHandOver(gw::NpcSpawner& spawner, bool hunt, gw::WaypointGroup* group, int first) {
    NPCSpawnerComponent = spawner;
    if (hunt) huntPlayer = true;
    spawned = true;
    waypointGroup = group;
    firstWaypoint = first;
    walkOnPatrol = false;
    standWatch = false;
}

bool AI::acceptsPlayerCommand() const { return isActiveAndEnabled() && factionNum == 1 && followOnUse; }

void AI::triggerLeadsPlayer() {
    leadPlayer = true;
    followOnUse = false;
}

void AI::triggerTurnTowards(gw::Vec3 position, float rotationSpeed, float turnTimer) {
    cancelRotate = false;
    StartRotateTowards(position, rotationSpeed, turnTimer, false);
}
