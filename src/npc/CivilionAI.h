#pragma once
// The civilian brain: the NPC brain (AICore) with the civilian's differences. It registers the soldier
// brain found on its own object (if any) instead of itself, does not start out following, plays its
// footsteps from every spawn, keeps its attack range when it hears shots or an ally alarm, shoots like
// any soldier, skips the closest-target query while standing watch and perceives nothing while patrolling.
// Nothing outside addresses it: the kit's use action, spawner, group move, move triggers and damage
// all reach the soldier brain (AI) on an object.
#include "npc/AICore.h"

class CivilionAI : public AICore {
  public:
    CivilionAI();
    const char* typeName() const override { return "CivilionAI"; }
};
