#pragma once
// The brain of one NPC: an enemy soldier, a companion on the player's side, or (IsCivilion) a civilian
// that never shoots. It sits beside the NPC's navigation agent, animation controller and the kit's NPC
// attack and damage components, perceives the player and hostile NPCs, and acts through its routines:
// stand watch, patrol and attack (the root behaviours), the shot sequence and the turn. The brain itself
// is AICore (shared with CivilionAI); this class adds the soldier's two switches and is what the kit
// (registry, damage, spawner, use action, move triggers) addresses.
#include "npc/AICore.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/kits/shooter/NpcMoveTrigger.h"

class AI : public AICore, public gw::NpcBrain, public gw::NpcCommandTarget, public gw::NpcMoveTarget {
  public:
    AI();
    const char* typeName() const override { return "AI"; }

    bool IsCivilion = false;
    bool isIncreaseRange = false;

    // --- The kit's view of the brain ---
    gw::Behaviour& npcBehaviour() override { return *this; }
    int npcFaction() const override { return factionNum; }
    bool npcHuntsPlayer() const override { return huntPlayer; }
    bool npcIsCivilian() const override { return IsCivilion; }
    bool npcHeardPlayer() const override { return heardPlayer; }
    float npcSneakRangeFactor() const override { return sneakRangeMod; }
    float npcEyeHeight() const override { return eyeHeight; }
    gw::Vec3 npcEyePoint() const override { return eyePoint(); }
    gw::Vec3 npcAimPoint() const override { return lastVisibleTargetPosition; }
    gw::PlayerWalker* npcPlayerWalker() const override;
    void npcTargetPlayer(const char* why) override;
    void npcTargetNpc(gw::NpcBrain& other, const char* why) override;
    void npcSetAimPoint(gw::Vec3 point) override { lastVisibleTargetPosition = point; }
    void npcHurtAt(float time) override { attackedTime = time; }
    bool npcDamaged() const override { return damaged; }
    bool npcIgnoresFriendlyFire() const override { return ignoreFriendlyFire; }
    void npcMarkDamaged(bool byPlayer) override;
    bool npcPlayerIsBehind() const override { return playerIsBehind; }
    bool npcSpawned() const override { return spawned; }
    // Civilians' and companions' deaths never count towards the quota (a companion that does not
    // follow on use is still on the player's side).
    bool npcCountsAsKill() const override {
        return !IsCivilion && !followOnUse && !object().compareTag("CompanionAI");
    }
    gw::NpcSpawner* npcSpawner() const override;
    void npcHandOver(gw::NpcSpawner& spawner, bool hunt, gw::WaypointGroup* group, int first) override;
    void npcSpawn() override { SpawnNPC(); }
    void npcGoToPosition(gw::Vec3 position, bool run) override { GoToPosition(position, run); }
    bool npcLeadsPlayer() const override { return leadPlayer; }
    bool npcFollowingOrOrdered() const override { return followPlayer || orderedMove; }
    void npcStopFollowing() override { followPlayer = false; }
    gw::AudioClipPtr npcMoveToClip(bool first) const override { return first ? moveToFx1 : moveToFx2; }
    gw::AudioSource* npcVoice() override;
    bool acceptsPlayerCommand() const override;
    void commandFromPlayer() override { CommandNPC(); }
    bool triggerTargetEnabled() const override { return isEnabled(); }
    void triggerLeadsPlayer() override;
    bool triggerFollowed() const override { return followed; }
    void setTriggerFollowed(bool value) override { followed = value; }
    float triggerArrivalRadius() const override { return pickNextDestDist; }
    void triggerGoTo(gw::Vec3 position, bool run) override { GoToPosition(position, run); }
    void triggerTurnTowards(gw::Vec3 position, float rotationSpeed, float turnTimer) override;
    void triggerSpeak(const gw::AudioClipPtr& clip) override { speak(clip); }

  protected:
    bool neverShoots() const override { return IsCivilion; }
    bool raisesRangeWhenHearing() const override { return isIncreaseRange; }
};
