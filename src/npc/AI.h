#pragma once
// The brain of one NPC: an enemy soldier, a companion on the player's side, or (IsCivilion) a civilian
// that never shoots. It sits beside the NPC's navigation agent, animation controller and the kit's NPC
// attack and damage components, perceives the player and hostile NPCs, and acts through its routines:
// stand watch, patrol and attack (the root behaviours), the shot sequence and the turn.
//
// Transform references are handles to the object whose transform is meant: they read empty once it is
// destroyed.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/NpcBrain.h"
#include "platform/kits/shooter/NpcHooks.h"
#include "platform/physics/PhysicsWorld.h"

namespace gw {
class AnimationController;
class AudioSource;
class Collider;
class NavAgent;
class NpcAttack;
class NpcDamage;
class NpcRegistry;
class NpcSpawner;
class PlayerWalker;
class WaypointGroup;
class Weapon;
class WeaponInventory;
} // namespace gw

class AI : public gw::Behaviour, public gw::NpcBrain, public gw::NpcCommandTarget {
  public:
    AI();
    const char* typeName() const override { return "AI"; }

    bool spawned = false;
    gw::Handle<gw::Object> playerObj;
    gw::Handle<gw::Object> playerTransform;
    gw::Handle<gw::Object> NPCMgrObj;
    gw::Handle<gw::Object> weaponObj;
    gw::Handle<gw::PlayerWalker> FPSWalker;
    gw::Handle<gw::NpcAttack> NPCAttackComponent;
    gw::Handle<gw::WeaponInventory> PlayerWeaponsComponent;
    gw::Handle<gw::Weapon> WeaponBehaviorComponent;
    gw::Handle<gw::NpcDamage> TargetCharacterDamageComponent;
    gw::Handle<gw::NpcDamage> CharacterDamageComponent;
    gw::Handle<gw::NpcSpawner> NPCSpawnerComponent;
    gw::Handle<gw::NpcRegistry> NPCRegistryComponent;
    gw::Handle<AI> TargetAIComponent;
    gw::Handle<gw::NavAgent> agent;
    std::vector<gw::Handle<gw::Collider>> colliders;
    bool collisionState = false;
    gw::Handle<gw::Component> AnimationComponent;
    gw::Handle<gw::AnimationController> AnimatorComponent;
    float animSpeed = 0;
    bool recycleNpcObjOnDeath = false;
    gw::Handle<gw::Object> objectWithAnims;
    float randomSpawnChance = 1;
    float runSpeed = 6;
    float walkSpeed = 1;
    float walkAnimSpeed = 1;
    float runAnimSpeed = 1;
    float speedAmt = 1;
    float lastRunTime = 0;
    float idleYaw = 0;
    float movingYaw = 0;
    float yawAmt = 0;
    int factionNum = 1;
    bool ignoreFriendlyFire = false;
    bool playerAttacked = false;
    float attackedTime = 0;
    gw::Transform* myTransform = nullptr; // its own: lives as long as the brain
    gw::Vec3 upVec;
    bool huntPlayer = false;
    bool patrolOnce = false;
    bool walkOnPatrol = true;
    gw::Handle<gw::Object> curWayPoint;
    gw::Handle<gw::WaypointGroup> waypointGroup;
    int firstWaypoint = 1;
    bool standWatch = false;
    bool followPlayer = false;
    bool followOnUse = false;
    bool leadPlayer = false;
    bool orderedMove = false;
    bool playerFollow = false;
    bool animInit = false;
    bool animInitialized = false;
    float commandedTime = 0;
    float talkedTime = 0;
    bool countBackwards = false;
    float pickNextDestDist = 2.5f;
    gw::Vec3 startPosition;
    float spawnTime = 0;
    float vocalVol = 0.7f;
    gw::AudioClipPtr stayFx1, stayFx2;
    gw::AudioClipPtr followFx1, followFx2;
    gw::AudioClipPtr moveToFx1, moveToFx2;
    gw::AudioClipPtr jokeFx, jokeFx2;
    int jokeActivate = 33;
    float jokePlaying = 0;
    int jokeCount = 0;
    std::vector<gw::AudioClipPtr> tauntSnds;
    bool cancelAttackTaunt = false;
    float lastTauntTime = 0;
    float tauntDelay = 2;
    float tauntChance = 0.5f;
    float tauntVol = 0.7f;
    std::vector<gw::AudioClipPtr> alertSnds;
    float alertVol = 0.7f;
    bool alertTaunt = false;
    gw::Handle<gw::AudioSource> vocalFx;
    gw::Handle<gw::AudioSource> footstepsFx;
    std::vector<gw::AudioClipPtr> footSteps;
    float footStepVol = 0.5f;
    float walkStepTime = 1;
    float runStepTime = 1;
    float stepInterval = 0;
    float stepTime = 0;
    float shootRange = 15;
    float attackRange = 30;
    float listenRange = 30;
    float shotDuration = 0;
    float shootAnimSpeed = 1;
    float attackRangeAmt = 30;
    float sneakRangeMod = 0.4f;
    float shootAngle = 3;
    float delayShootTime = 0.35f;
    float randShotDelay = 0.75f;
    float eyeHeight = 0.4f;
    bool drawDebugGizmos = false;
    gw::Handle<gw::Object> target;
    bool targetVisible = false;
    float lastVisibleTime = 0;
    gw::Vec3 targetPos;
    float targetRadius = 0;
    float attackTime = -16;
    bool attackFinished = true;
    bool turning = false;
    bool cancelRotate = false;
    bool followed = false;
    float targetDistance = 0;
    gw::Vec3 targetDirection;
    std::vector<gw::RaycastHit> hits;
    bool sightBlocked = false;
    bool playerIsBehind = false;
    float targetEyeHeight = 0;
    bool pursueTarget = false;
    gw::Vec3 lastVisibleTargetPosition;
    float timeout = 0;
    bool heardPlayer = false;
    bool heardTarget = false;
    bool damaged = false;
    bool damagedState = false;
    float lastDamageTime = 0;
    std::uint32_t searchMask = 0;
    gw::RaycastHit attackHit;
    bool IsCivilion = false;
    bool isIncreaseRange = false;

    // --- Operations ---
    void SpawnNPC();
    void TravelToPoint(gw::Vec3 position);
    void SetSpeed(float speed);
    void InitializeAnim();
    void CanSeeTarget();
    void SearchTarget(gw::Vec3 position = {}); // the position is not used: it runs after `target`
    gw::Object* PickNextWaypoint(gw::Object* currentWaypoint, int curWaypointNumber);
    void CommandNPC();
    void GoToPosition(gw::Vec3 position, bool runToPos);
    void ChangeFaction(int factionChange);
    // Cancels a running turn and starts one (the routine name it is cancelled by is "RotateTowards").
    void StartRotateTowards(gw::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);

    // --- Routines ---
    gw::Routine UpdateModelYaw();
    gw::Routine PlayFootSteps();
    gw::Routine StandWatch();
    gw::Routine Patrol();
    gw::Routine AttackTarget();
    gw::Routine Shoot();
    gw::Routine RotateTowards(gw::Vec3 position, float rotationSpeed, float turnTimer, bool attacking);

    // The root behaviour now running ("StandWatch", "Patrol", "AttackTarget"), or "none".
    const char* rootRoutine() const;
    gw::Vec3 eyePoint() const; // position + upVec x eyeHeight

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
    void npcTargetPlayer() override;
    void npcTargetNpc(gw::NpcBrain& other) override;
    void npcSetAimPoint(gw::Vec3 point) override { lastVisibleTargetPosition = point; }
    void npcHurtAt(float time) override { attackedTime = time; }
    bool npcDamaged() const override { return damaged; }
    bool npcIgnoresFriendlyFire() const override { return ignoreFriendlyFire; }
    void npcMarkDamaged(bool byPlayer) override;
    bool npcPlayerIsBehind() const override { return playerIsBehind; }
    bool npcSpawned() const override { return spawned; }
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

  protected:
    void onEnable() override;
    void start() override;
    void lateUpdate() override;

  private:
    float now() const;
    // "Retarget the player": aimed a quarter of the body capsule up.
    void retargetPlayer();
    bool isPlayerTarget() const;
    bool isLeanTarget() const;
    gw::Object* leanPoint() const;
    gw::Vec3 targetEyePoint() const;
    float playerCapsuleHeight() const; // 0 without a body capsule
    // Stop: no speed, agent stopped, standing animation unless a shot is still counted.
    void stopMoving();
    void followThePlayer(bool initializeAnimWhenFar);
    // The first half of a stand-watch or patrol step; true when the attack routine should run.
    bool watchStep();
    void queryClosestTarget();
    void startRoot(gw::Routine routine, const char* name);
    void speak(const gw::AudioClipPtr& clip);
    void speakRandom(const std::vector<gw::AudioClipPtr>& clips, float volume);
    void setAnimState(int state);
    void setUpChannel(gw::Handle<gw::AudioSource>& channel, float volume);
    void drawSightLines();

    const char* root_ = "none";
};
