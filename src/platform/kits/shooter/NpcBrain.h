#pragma once
// What the NPC side of the shooter kit (registry, damage, attack, spawner) needs from the game's NPC brain,
// and nothing more. The brain implements it beside its behaviour base; the kit finds it on an object with
// getComponent<NpcBrain>(). Every call is made on the main thread, from the kit's own callbacks.
#include "platform/audio/AudioClip.h"
#include "platform/math/Vector.h"

namespace gw {

class AudioSource;
class Behaviour;
class NpcSpawner;
class PlayerWalker;
class WaypointGroup;

class NpcBrain {
  public:
    virtual ~NpcBrain() = default;

    // The brain as a component (its object, enabled flag, routines).
    virtual Behaviour& npcBehaviour() = 0;

    // --- Read by the registry's closest-target query and the damage and attack components ---
    virtual int npcFaction() const = 0;
    virtual bool npcHuntsPlayer() const = 0;
    virtual bool npcIsCivilian() const = 0;
    virtual bool npcHeardPlayer() const = 0;
    virtual float npcSneakRangeFactor() const = 0; ///< the range factor for a crouching player
    virtual float npcEyeHeight() const = 0;        ///< above its position, along its up
    virtual Vec3 npcEyePoint() const = 0;
    virtual Vec3 npcAimPoint() const = 0; ///< where the target was last seen or aimed at
    // The player as this NPC knows it; null when there is none.
    virtual PlayerWalker* npcPlayerWalker() const = 0;

    // --- Targeting: written by the query and the damage component ---
    // `why` names the caller for the trace: "query" (the closest-target query) or "damage".
    // The player becomes the target (aimed at a quarter of the body capsule up), no NPC target.
    virtual void npcTargetPlayer(const char* why) = 0;
    // `other` becomes the target, aimed at its eye height.
    virtual void npcTargetNpc(NpcBrain& other, const char* why) = 0;
    virtual void npcSetAimPoint(Vec3 point) = 0;

    // --- Hurt reactions and death (damage component) ---
    virtual void npcHurtAt(float time) = 0; ///< the time of the last hit
    virtual bool npcDamaged() const = 0;    ///< already turned on an attacker
    virtual bool npcIgnoresFriendlyFire() const = 0;
    // Turned on its attacker; `byPlayer` also records that the player attacked it.
    virtual void npcMarkDamaged(bool byPlayer) = 0;
    virtual bool npcPlayerIsBehind() const = 0; ///< the last sight test found the player behind it
    virtual bool npcSpawned() const = 0;
    // Its death counts towards the level's kill quota (an enemy: not a civilian, not a companion).
    virtual bool npcCountsAsKill() const = 0;
    virtual NpcSpawner* npcSpawner() const = 0;

    // --- Spawner hand-over, commanded moves and group moves ---
    virtual void npcHandOver(NpcSpawner& spawner, bool hunt, WaypointGroup* group, int firstWaypoint) = 0;
    virtual void npcSpawn() = 0;                               ///< (re)starts the root behaviour
    virtual void npcGoToPosition(Vec3 position, bool run) = 0; ///< a new post, run to it when `run`
    virtual bool npcLeadsPlayer() const = 0;
    virtual bool npcFollowingOrOrdered() const = 0;
    virtual void npcStopFollowing() = 0;
    virtual AudioClipPtr npcMoveToClip(bool first) const = 0; ///< the two replies to a group move
    virtual AudioSource* npcVoice() = 0;                      ///< the vocal channel; null before it exists
};

} // namespace gw
