#pragma once
// The NPC brain shared by the soldier brain (AI) and the civilian brain (CivilionAI): every field, the
// enable and first-run set-up, spawning, travel, perception, the routines and the commands. The two
// brains differ in a few steps only; those are switched here by kind, so there is one copy of the brain.
//
// Transform references are handles to the object whose transform is meant: they read empty once it is
// destroyed.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"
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
class Random;
class WaypointGroup;
class Weapon;
class WeaponInventory;
} // namespace gw

class AI;

class AICore : public gw::Behaviour {
  public:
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

    // Speaking as every voice line does: the clip once on the vocal channel, pitch random in
    // [0.94, 1], fully 3D, at the channel's current volume.
    void speak(const gw::AudioClipPtr& clip);

    // The root behaviour now running ("StandWatch", "Patrol", "AttackTarget"), or "none".
    const char* rootRoutine() const;
    // The behaviour routine the brain is in now: the root, or "AttackTarget" while a watch or patrol
    // runs an attack; "none" when nothing runs.
    const char* currentRoutine() const;
    gw::Vec3 eyePoint() const; // position + upVec x eyeHeight

  protected:
    enum class Kind { Soldier, Civilian };
    explicit AICore(Kind kind);

    void onEnable() override;
    void start() override;
    void lateUpdate() override;

    // The soldier's own switches (fields the civilian brain does not have).
    virtual bool neverShoots() const { return false; }            ///< AI: IsCivilion
    virtual bool raisesRangeWhenHearing() const { return false; } ///< AI: isIncreaseRange

    // "Retarget the player": aimed a quarter of the body capsule up. `why` names the cause in the trace.
    void retargetPlayer(const char* why);
    // Every change of `target` goes through here, so the trace hears of each one with its cause:
    // "sight", "hearing", "query", "damage", "hunt", or "lost" / "faction" when it is dropped.
    void setTarget(gw::Object* newTarget, const char* why);
    float playerCapsuleHeight() const; // 0 without a body capsule

  private:
    float now() const;
    bool isPlayerTarget() const;
    bool isLeanTarget() const;
    bool playerHeld() const; // a cut scene holds the player (see PlayerInput::held)
    gw::Object* leanPoint() const;
    gw::Vec3 targetEyePoint() const;
    // Stop: no speed, agent stopped, standing animation unless a shot is still counted.
    void stopMoving();
    void followThePlayer(bool initializeAnimWhenFar);
    // The first half of a stand-watch or patrol step; true when the attack routine should run. Without
    // `perceive` (the civilian's patrol) the sight test is skipped and earlier results decide.
    bool watchStep(bool perceive);
    void queryClosestTarget();
    void startRoot(gw::Routine routine, const char* name);
    void enterRoutine(const char* name); // a behaviour routine starts or takes over again
    void speakRandom(const std::vector<gw::AudioClipPtr>& clips, float volume);
    // Which line and what pitch: the audio's own draws, apart from the game's (see AudioSystem).
    gw::Random& voiceDice();
    void setAnimState(int state);
    void setUpChannel(gw::Handle<gw::AudioSource>& channel, float volume);
    void drawSightLines();

    const Kind kind_;
    const char* root_ = "none";
    const char* routine_ = "none";
};
