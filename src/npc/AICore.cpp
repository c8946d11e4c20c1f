/*
 * Drives an NPC through coroutines that share one set of fields. SpawnNPC starts one root routine:
 * AttackTarget for a hunter, Patrol with a usable waypoint, otherwise StandWatch. The two peaceful
 * roots call watchStep, which refreshes perception through CanSeeTarget, and await AttackTarget
 * inline once something is seen or heard, so their loop resumes when the attack gives up.
 * AttackTarget in turn awaits Shoot, while RotateTowards runs beside it and updates the aim point.
 * onEnable must have filled the component handles before a routine runs, since agent and
 * myTransform are used unchecked.
 */
#include "npc/AICore.h"

#include "npc/AI.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Trace.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/NpcSpawner.h"
#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/PlayerInput.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/kits/shooter/WaypointGroup.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/math/MathUtil.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugLines.h"

using gw::Object;
using gw::Quat;
using gw::Vec3;

namespace {

// Layers 0, 10, 11, 13 and 20: scenery, the player, NPCs.
constexpr float kSearchSeconds = 6;
// Being hurt has three effects for this long after attackedTime: watchStep widens the range, a
// leaning player can be targeted at the lean point, and a player behind the NPC is no longer
// ignored.
constexpr float kHurtSeconds = 6;

// A debug sphere of radius 0.2 as three circles, one about each axis.
void drawSphere(gw::DebugLines& draw, Vec3 centre, gw::Color color) {
    // Eight segments make steps of 45 degrees, so one sphere costs 3 x 8 = 24 lines.
    constexpr float r = 0.2f;
    constexpr int segments = 8;
    for (int axis = 0; axis < 3; ++axis) {
        auto point = [&](int i) {
            const float a = 2 * gw::math::kPi * static_cast<float>(i) / segments;
            const float c = std::cos(a) * r, s = std::sin(a) * r;
            return centre + (axis == 0 ? Vec3{0, c, s} : axis == 1 ? Vec3{c, 0, s} : Vec3{c, s, 0});
        };
        for (int i = 0; i < segments; ++i)
            draw.add(point(i), point(i + 1), color);
    }
}

} // namespace

AICore::AICore(Kind kind) : kind_(kind) {
    exposeCall("SpawnNPC", &AICore::SpawnNPC);
    exposeCall("CommandNPC", &AICore::CommandNPC);
}

float AICore::now() const { return static_cast<float>(engine().time().time); }

Vec3 AICore::eyePoint() const { return myTransform->position() + upVec * eyeHeight; }

// Zero stands for "no walker or no capsule". CanSeeTarget tests for a height above zero before it
// dereferences FPSWalker, so this return value also guards that access.
float AICore::playerCapsuleHeight() const {
    const gw::PlayerWalker* walker = FPSWalker.get();
    return walker && walker->capsule ? walker->capsuleHeight() : 0;
}

Object* AICore::leanPoint() const {
    const gw::PlayerWalker* walker = FPSWalker.get();
    return walker ? walker->leanObj.get() : nullptr;
}

bool AICore::isPlayerTarget() const {
    const Object* t = target.get();
    return t && t == playerTransform.get();
}

// A missing walker or input component counts as not held, so AttackTarget goes on firing in that
// case.
bool AICore::playerHeld() const {
    const gw::PlayerWalker* walker = FPSWalker.get();
    const gw::PlayerInput* input = walker ? walker->object().getComponent<gw::PlayerInput>() : nullptr;
    return input && input->held;
}

// The null test on the target matters: without it, an empty target and a missing lean point would
// compare equal and pass for a leaning player.
bool AICore::isLeanTarget() const {
    const Object* t = target.get();
    return t && t == leanPoint();
}

Vec3 AICore::targetEyePoint() const {
    const gw::Transform& t = target->transform();
    return t.position() + t.up() * targetEyeHeight;
}

// The eye height is a quarter of the capsule height, measured up from the player's position: a
// capsule of height 2 gives 0.5. It is set again here because a lean target uses 0 and an NPC
// target its own height.
void AICore::retargetPlayer(const char* why) {
    targetEyeHeight = 0.25f * playerCapsuleHeight();
    setTarget(playerTransform.get(), why);
}

// The trace event is written when the target really changes, so callers may set the same target on
// each pass without flooding the trace. Eye height and TargetAIComponent are left to the caller.
void AICore::setTarget(Object* newTarget, const char* why) {
    if (gw::Trace::on() && target.get() != newTarget)
        gw::Trace::event("NPC target changed",
                         {{"npc", object().name()},
                          {"target", newTarget ? newTarget->name() : std::string_view()},
                          {"why", why}});
    target = newTarget;
}

// root_ keeps its last name after the routines have stopped, hence the count of running routines
// is asked first.
const char* AICore::rootRoutine() const {
    return engine().routines().countOf(static_cast<const gw::Behaviour*>(this)) > 0 ? root_ : "none";
}

const char* AICore::currentRoutine() const {
    return engine().routines().countOf(static_cast<const gw::Behaviour*>(this)) > 0 ? routine_ : "none";
}

void AICore::enterRoutine(const char* name) {
    routine_ = name;
    if (gw::Trace::on())
        gw::Trace::event("NPC routine entered", {{"npc", object().name()}, {"routine", name}});
}

// --- Set-up -----------------------------------------------------------------------------------------

void AICore::setUpChannel(gw::Handle<gw::AudioSource>& channel, float volume) {
    // An existing source is reused, so enabling the NPC again does not pile up audio components.
    // Writing all settings afresh also undoes a volume left behind by speakRandom.
    if (!channel) channel = object().addComponent<gw::AudioSource>();
    gw::AudioSourceSettings s = channel->settings();
    s.spatialBlend = 1;
    s.volume = volume;
    s.pitch = 1;
    s.dopplerLevel = 0;
    s.bypassEffects = true;
    s.bypassListenerEffects = true;
    s.bypassReverbZones = true;
    s.maxDistance = 10;
    s.rollOff = gw::AudioRollOff::Linear;
    s.playOnEnable = false;
    channel->setSettings(s);
}

void AICore::onEnable() {
    myTransform = &transform();
    upVec = Vec3::up();
    startPosition = myTransform->position();
    timeout = 0;
    // Far enough in the past that an NPC enabled at time 0 does not count as hurt: -16 + 6 = -10,
    // which is already over.
    attackedTime = -16;
    // Lets CommandNPC reply from the start. With a joke of 3 seconds this is -6, and its test -6 +
    // 3 < t holds at time 0.
    if (jokeFx) jokePlaying = -2 * jokeFx->length();
    collisionState = false;
    // The channels are made on the first enable and set up again on every later one.
    setUpChannel(footstepsFx, footStepVol);
    setUpChannel(vocalFx, vocalVol);
    vocalFx->setGroup(gw::AudioGroup::Voices); // the voices volume and the voice captions follow it
    searchMask = gw::kSightMask;
    // Without a separate model the NPC's own object carries the animations. SpawnNPC compares the
    // two and leaves UpdateModelYaw out then, since that routine would overwrite the rotation that
    // RotateTowards sets.
    if (!objectWithAnims) objectWithAnims = object();
    AnimatorComponent = objectWithAnims->getComponent<gw::AnimationController>();

    if (Object* camera = engine().findWithTag("MainCamera"))
        if (const gw::PlayerCameraLink* view = camera->getComponent<gw::PlayerCameraLink>()) {
            // The player is reached through the camera's link. If the camera or the link is
            // absent, these handles keep their earlier values and the walker lookup below follows
            // from playerObj.
            playerObj = view->followedPlayer();
            playerTransform = view->followedPlayer();
            if (const Object* weapons = view->playerWeapons().get())
                PlayerWeaponsComponent = weapons->getComponentInChildren<gw::WeaponInventory>(true);
        }
    FPSWalker = playerObj ? playerObj->getComponent<gw::PlayerWalker>() : nullptr;
    NPCAttackComponent = object().getComponent<gw::NpcAttack>();
    CharacterDamageComponent = object().getComponent<gw::NpcDamage>();
    agent = object().getComponent<gw::NavAgent>();

    agent->setSpeed(runSpeed);
    agent->setAcceleration(60);
    std::vector<gw::Collider*> found;
    object().getComponentsInChildren<gw::Collider>(found, true);
    colliders.assign(found.begin(), found.end());
    attackRangeAmt = attackRange;
    setAnimState(0);
    // An NPC handed over by a spawner has spawned set and waits for npcSpawn(). The others start
    // here, after the agent and colliders are ready.
    if (!spawned) SpawnNPC();
}

void AICore::start() {
    // Room for every collider a sight ray crosses in the city, so looking never grows it mid-level.
    hits.reserve(32);
    NPCMgrObj = engine().find(gw::kNpcRegistryObjectName);
    NPCRegistryComponent = NPCMgrObj ? NPCMgrObj->getComponent<gw::NpcRegistry>() : nullptr;
    if (gw::NpcRegistry* registry = NPCRegistryComponent.get()) {
        // A civilian registers the soldier brain on its object, if there is one: targets are soldiers.
        AI* soldier = kind_ == Kind::Soldier ? static_cast<AI*>(this) : object().getComponent<AI>();
        if (soldier) registry->add(*soldier);
    }
    if (Object* camera = engine().findWithTag("MainCamera"))
        if (const gw::PlayerCameraLink* view = camera->getComponent<gw::PlayerCameraLink>())
            playerObj = view->followedPlayer();
    // The chance is rolled once per NPC: with randomSpawnChance at 0.25, about three out of four
    // are removed. A value of 1 keeps the NPC.
    if (engine().random().value() > randomSpawnChance) engine().destroy(object());
    if (kind_ == Kind::Soldier && followOnUse) followPlayer = true;
}

// --- Small operations -------------------------------------------------------------------------------

void AICore::setAnimState(int state) {
    if (gw::AnimationController* animator = AnimatorComponent.get()) animator->setInteger("AnimState", state);
}

void AICore::startRoot(gw::Routine routine, const char* name) {
    root_ = name;
    startRoutine(std::move(routine), name);
}

// Stopping all routines first makes this callable again at any point, which StandWatch and Patrol
// use when huntPlayer is switched on: two root loops would otherwise fight over speed and
// destination. If the agent is off the navmesh, it returns with no routine running, so the NPC
// stays inert until the next call.
void AICore::SpawnNPC() {
    stopAllRoutines();
    if (!agent->isOnNavMesh()) {
        gw::Log::warning("<color=red>NPC can't find Navmesh:</color> Please bake Navmesh for this scene or "
                         "reposition NPC closer to navmesh.");
        return;
    }
    // CanSeeTarget returns early during the first second after this time.
    spawnTime = now();
    if (kind_ == Kind::Civilian) startRoutine(PlayFootSteps(), "PlayFootSteps");
    if (objectWithAnims.get() != &object()) startRoutine(UpdateModelYaw(), "UpdateModelYaw");

    // A hunter skips watching and patrolling and goes straight for the player. This branch
    // dereferences playerTransform, so huntPlayer requires that onEnable found a player.
    if (huntPlayer) {
        factionNum = 2;
        setTarget(playerTransform.get(), "hunt");
        targetEyeHeight = 0.25f * playerCapsuleHeight();
        const gw::Transform& player = playerTransform->transform();
        lastVisibleTargetPosition = player.position() + player.up() * targetEyeHeight;
        attackRange = 2048;
        startRoot(AttackTarget(), "AttackTarget");
        speedAmt = runSpeed;
        TravelToPoint(playerTransform->transform().position());
        return;
    }
    const gw::WaypointGroup* group = waypointGroup.get();
    // firstWaypoint counts from 1 while at() counts from 0, so 1 means the first point. standWatch
    // overrides the route, and a null point falls through to standing watch at startPosition.
    if (Object* first = group && !standWatch ? group->at(firstWaypoint - 1) : nullptr) {
        curWayPoint = first;
        speedAmt = runSpeed;
        startPosition = first->transform().position();
        TravelToPoint(startPosition);
        startRoot(Patrol(), "Patrol");
        return;
    }
    TravelToPoint(startPosition);
    startRoot(StandWatch(), "StandWatch");
}

void AICore::TravelToPoint(Vec3 position) {
    // While a shot is under way, travel requests are dropped rather than queued. That keeps the
    // NPC planted after Shoot stops the agent; the loops ask again on a later pass.
    if (!attackFinished) return;
    gw::NavAgent& a = agent.deref();
    a.setDestination(position);
    a.resume();
    a.setSpeed(speedAmt);
    // Comes after setDestination, because SetSpeed picks a moving animation when the agent has or
    // awaits a path.
    SetSpeed(speedAmt);
}

// Chooses animation and step timing together. State 2 is for speeds above walkSpeed, state 1 for
// slower movement. A negative stepInterval marks standing: it silences PlayFootSteps and makes
// UpdateModelYaw turn to idleYaw.
void AICore::SetSpeed(float speed) {
    // Every travel re-requests the path and the agent reads pathless until the request is served, though
    // it walks on along its old corridor meanwhile: a pending request counts as having a path.
    const gw::NavAgent& a = agent.deref();
    const bool path = a.hasPath() || a.pathPending();
    if (speed > walkSpeed && path) {
        setAnimState(2);
        stepInterval = runStepTime;
    } else if (speed > 0 && path) {
        setAnimState(1);
        stepInterval = walkStepTime;
    } else {
        stepInterval = -1;
        // The idle pose waits until the shot has finished and attackTime has passed, so standing
        // still does not cut the attack animation short.
        if (attackFinished && attackTime < now()) setAnimState(0);
    }
}

// Gives the calling loop one quick pass. Starting with both flags false, the first call sets
// animInit, and the loop then waits a single frame instead of 0.3 seconds. The second call clears
// it, and since animInitialized stays set, later calls leave it false.
void AICore::InitializeAnim() {
    if (animInit || animInitialized) {
        animInit = false;
    } else {
        animInit = true;
        animInitialized = true;
    }
}

void AICore::stopMoving() {
    speedAmt = 0;
    agent->stop();
    SetSpeed(0);
}

// Voice and footstep picks draw from the audio system's generator, separate from
// engine().random(), so adding or removing sounds does not change gameplay rolls.
gw::Random& AICore::voiceDice() { return engine().system<gw::AudioSystem>().variety(); }

void AICore::speak(const gw::AudioClipPtr& clip) {
    gw::AudioSource& voice = vocalFx.deref();
    voice.setClip(clip);
    voice.setPitch(voiceDice().range(0.94f, 1.0f));
    voice.setSpatialBlend(1);
    voice.playOneShot(clip);
}

// The list must not be empty, which the callers check first. The volume stays on the channel
// afterwards, so a following speak() plays at it too.
void AICore::speakRandom(const std::vector<gw::AudioClipPtr>& clips, float volume) {
    vocalFx->setVolume(volume);
    speak(clips[static_cast<std::size_t>(voiceDice().range(0, static_cast<int>(clips.size())))]);
}

// Turns the model relative to its parent by at most 180 degrees per second, whatever the frame
// rate: going from 0 to 90 takes half a second. It loops until the routines are stopped.
gw::Routine AICore::UpdateModelYaw() {
    for (;;) {
        const float wanted = stepInterval > 0 ? movingYaw : idleYaw;
        yawAmt = gw::math::moveTowards(yawAmt, wanted, 180 * engine().time().deltaTime);
        objectWithAnims->transform().setLocalRotation(Quat::euler(0, yawAmt, 0));
        co_await gw::NextFrame{};
    }
}

gw::Routine AICore::PlayFootSteps() {
    for (;;) {
        if (!footSteps.empty() && stepInterval > 0) {
            gw::AudioSource& steps = footstepsFx.deref();
            steps.setPitch(1);
            steps.setVolume(footStepVol);
            const int pick = voiceDice().range(0, static_cast<int>(footSteps.size()));
            steps.playOneShot(footSteps[static_cast<std::size_t>(pick)]);
        }
        co_await gw::WaitSeconds{stepInterval};
    }
}

// --- Perception -------------------------------------------------------------------------------------

void AICore::CanSeeTarget() {
    const float t = now();
    // The early return leaves the earlier results as they are.
    if (t < spawnTime + 1) return;

    const AI* targetBrain = TargetAIComponent.get();
    const Object* targetObject = target.get();
    if ((targetBrain && !targetBrain->isEnabled()) || (targetObject && !targetObject->activeInHierarchy())) {
        setTarget(nullptr, "lost");
        TargetAIComponent.reset();
        targetVisible = false;
        heardTarget = false;
        return;
    }

    const float capsuleHeight = playerCapsuleHeight();
    // An NPC of faction 1 is on the player's side and skips this block until playerAttacked is set
    // by damage from the player.
    if ((factionNum != 1 || playerAttacked) && capsuleHeight > 0) {
        const gw::PlayerWalker& walker = *FPSWalker;
        const Vec3 playerEye = playerTransform->transform().position() + upVec * (0.25f * capsuleHeight);
        const float d = distance(eyePoint(), playerEye);
        if (huntPlayer) {
            retargetPlayer("hunt");
        } else if (!heardPlayer) {
            const gw::WeaponInventory* inventory = PlayerWeaponsComponent.get();
            gw::Weapon* weapon = inventory ? inventory->currentWeapon.get() : nullptr;
            // Hearing needs a player in listenRange and a target that is empty or already the
            // player, so a fight with another NPC is not interrupted. The weapon must be
            // unsilenced and fired less than 2 seconds ago.
            if (t > walker.dropTime + 2.5f && d < listenRange &&
                (!target || isPlayerTarget() || isLeanTarget()) && weapon) {
                WeaponBehaviorComponent = weapon;
                if (t < weapon->shootStartTime + 2 && !weapon->silenced) {
                    if (isLeanTarget()) {
                        targetEyeHeight = 0;
                        pursueTarget = true;
                    } else {
                        retargetPlayer("hearing");
                    }
                    // Hearing alone is enough to start an attack, so the sight test is skipped
                    // this time. heardPlayer then keeps this branch closed until AttackTarget
                    // clears it.
                    timeout = t + kSearchSeconds;
                    heardPlayer = true;
                    if (raisesRangeWhenHearing()) attackRange = 60;
                    return;
                }
            }
        }
        if (d < attackRangeAmt) {
            const float lean = std::abs(walker.leanAmt);
            // A leaning player is tracked at the lean object, which can show round a corner while
            // the body is hidden. The eye height is 0 because that object itself is the point to
            // aim at. Closer than 2 units, or once the lean drops below 0.1, retargetPlayer puts
            // the body and its height back.
            if (d > 2 && lean > 0.1f && isPlayerTarget() &&
                (t < attackedTime + kHurtSeconds || heardPlayer)) {
                targetEyeHeight = 0;
                setTarget(walker.leanObj.get(), "sight");
            }
            if ((d < 2 || lean < 0.1f) && isLeanTarget()) retargetPlayer("sight");
        }
    }

    targetBrain = TargetAIComponent.get();
    if (!(isPlayerTarget() || isLeanTarget() || (targetBrain && targetBrain->isEnabled() && target))) {
        targetVisible = false;
        return;
    }

    const Vec3 origin = eyePoint();
    targetPos = targetEyePoint();
    targetDistance = distance(targetPos, origin);
    targetDirection = (targetPos - origin).normalized();
    // attackRangeAmt, not attackRange, is the limit, so a recently hurt NPC sees farther.
    if (targetDistance > attackRangeAmt) {
        sightBlocked = true;
        targetVisible = false;
        return;
    }
    gw::Physics::raycastAll(origin, targetDirection, targetDistance, searchMask, hits);
    // The query gives its hits in no particular order; nearest first lets a wall hide what stands behind.
    std::sort(hits.begin(), hits.end(),
              [](const gw::RaycastHit& a, const gw::RaycastHit& b) { return a.distance < b.distance; });
    sightBlocked = false;

    // An undisturbed NPC does not notice a player at its back. The limit of -0.45 is an angle of
    // about 117 degrees from straight ahead. Hunting, a running search, a recent hit, a heard shot
    // or a sprinting player each switch this exception off.
    if (!huntPlayer && timeout < t && t > attackedTime + kHurtSeconds && isPlayerTarget() && !heardPlayer &&
        !FPSWalker->sprintActive && dot(targetDirection, myTransform->forward()) < -0.45f) {
        sightBlocked = true;
        playerIsBehind = true;
        targetVisible = false;
        return;
    }
    playerIsBehind = false;

    const gw::Transform& targetTransform = target->transform();
    bool blocked = false;
    // Walks outward from the eye. A collider of the target ends the walk with clear sight, the
    // NPC's own colliders are passed over, and anything else blocks. With own body at 0.1, a wall
    // at 3 and the target at 8, the wall decides. No hit at all also counts as visible.
    for (const gw::RaycastHit& hit : hits) {
        const gw::Transform* hitTransform = hit.transform();
        if (!hitTransform) continue;
        if (hitTransform->isChildOf(targetTransform)) {
            attackHit = hit;
            break;
        }
        if (hitTransform->isChildOf(*myTransform)) continue;
        blocked = true;
        break;
    }
    if (!blocked) {
        pursueTarget = isLeanTarget();
        targetVisible = true;
        return;
    }
    sightBlocked = true;
    // A hostile NPC behind cover is still heard if it has just fired: Shoot sets attackTime 2
    // seconds ahead, so it lies in the future for that long.
    if (targetBrain && !huntPlayer && targetBrain->attackTime > t &&
        distance(myTransform->position(), targetTransform.position()) < listenRange) {
        heardTarget = true;
        timeout = t + kSearchSeconds;
        if (kind_ == Kind::Soldier) attackRange = 60;
    }
    targetVisible = false;
}

// Runs to the target's present position, not to where it was last seen. Without a usable target it
// zeroes timeout, which makes AttackTarget give up at its next check while the target is out of
// sight. Hunters return early because AttackTarget steers them itself.
void AICore::SearchTarget(Vec3) {
    if (!attackFinished) return;
    const AI* targetBrain = TargetAIComponent.get();
    if (!target || (!isPlayerTarget() && !isLeanTarget() && !(targetBrain && targetBrain->isEnabled()))) {
        timeout = 0;
        damaged = false;
        return;
    }
    if (huntPlayer) return;
    speedAmt = runSpeed;
    TravelToPoint(target->transform().position());
}

void AICore::queryClosestTarget() {
    // This test has to precede the cast below, which relies on a Soldier being an AI object.
    if (kind_ != Kind::Soldier) return; // civilians take no registry targets
    if (gw::NpcRegistry* registry = NPCRegistryComponent.get())
        registry->findClosestTarget(object(), static_cast<AI&>(*this), myTransform->position(),
                                    attackRangeAmt, factionNum);
}

// --- Routines ---------------------------------------------------------------------------------------

bool AICore::watchStep(bool perceive) {
    const float t = now();
    // For 6 seconds after a hit the range is six times as large, so a range of 20 becomes 120 and
    // a distant shooter can be found.
    attackRangeAmt = t < attackedTime + kHurtSeconds ? attackRange * 6 : attackRange;
    // Turns off collisions between the NPC's colliders and the player's capsule. It is retried on
    // each step until the player is active and has a capsule, then left alone until the next
    // onEnable.
    if (!collisionState && playerObj && playerObj->activeInHierarchy()) {
        const gw::PlayerWalker* walker = FPSWalker.get();
        if (gw::Collider* body = walker ? static_cast<gw::Collider*>(walker->capsule.get()) : nullptr) {
            for (const gw::Handle<gw::Collider>& own : colliders)
                if (gw::Collider* c = own.get()) gw::Physics::ignoreCollision(*c, *body);
            collisionState = true;
        }
    }
    if (perceive) CanSeeTarget();
    return (target && targetVisible) || heardPlayer || heardTarget;
}

// The gap between the distances prevents jitter. With pickNextDestDist at 3, the NPC stops at 3 or
// nearer and runs beyond 6. In between it keeps its current speed until 2 seconds after it last
// needed to run, then walks.
void AICore::followThePlayer(bool initializeAnimWhenFar) {
    const Vec3 player = playerTransform->transform().position();
    const float d = distance(player, myTransform->position());
    if (d <= pickNextDestDist) {
        stopMoving();
        return;
    }
    const float t = now();
    if (d > 2 * pickNextDestDist) {
        speedAmt = runSpeed;
        lastRunTime = t;
    } else if (t > lastRunTime + 2) {
        speedAmt = walkSpeed;
    }
    if (initializeAnimWhenFar) InitializeAnim();
    TravelToPoint(player);
}

// Holds startPosition or follows the player. Orders work by moving startPosition or changing the
// flags, which the next pass picks up.
gw::Routine AICore::StandWatch() {
    enterRoutine("StandWatch");
    for (;;) {
        if (huntPlayer) {
            // SpawnNPC replaces this loop with the hunting root, so the routine must end here.
            SpawnNPC();
            co_return;
        }
        if (watchStep(true)) {
            // Awaited inline, so watching pauses during the fight. The name is entered again
            // afterwards because AttackTarget has replaced it.
            co_await AttackTarget();
            enterRoutine("StandWatch");
        } else {
            queryClosestTarget();
        }

        // attackTime lies 2 seconds after the last shot, which keeps the NPC from walking off
        // immediately.
        if (now() > attackTime) {
            // An order outranks following: an NPC with both flags set runs to startPosition, while
            // one with neither walks back to it.
            if (!followPlayer || orderedMove) {
                if (distance(myTransform->position(), startPosition) > pickNextDestDist) {
                    speedAmt = orderedMove ? runSpeed : walkSpeed;
                    InitializeAnim();
                    TravelToPoint(startPosition);
                } else {
                    stopMoving();
                }
            } else {
                followThePlayer(true);
            }
        }
        if (animInit)
            co_await gw::NextFrame{};
        else
            co_await gw::WaitSeconds{0.3f};
    }
}

gw::Routine AICore::Patrol() {
    enterRoutine("Patrol");
    for (;;) {
        if (huntPlayer) {
            SpawnNPC();
            co_return;
        }
        const gw::WaypointGroup* group = waypointGroup.get();
        Object* current = curWayPoint.get();
        // Losing the waypoint or its group turns the patrol into standing watch.
        if (!current || !group) {
            startRoot(StandWatch(), "StandWatch");
            co_return;
        }
        const Vec3 wp = current->transform().position();
        const float d = distance(wp, myTransform->position());
        const int n = group->indexOf(current);
        const bool last = n == group->count() - 1;
        // The route ends at the last point with patrolOnce, or at the sole point of a group. That
        // point becomes startPosition so StandWatch guards it instead of walking back.
        if ((patrolOnce && last) || group->count() == 1) {
            if (d < pickNextDestDist) {
                speedAmt = 0;
                startPosition = wp;
                startRoot(StandWatch(), "StandWatch");
                co_return;
            }
        } else if (d < pickNextDestDist) {
            curWayPoint = PickNextWaypoint(current, n);
            // A spawned NPC runs to its first waypoint, as npcHandOver clears walkOnPatrol, and
            // walks the route from then on.
            if (spawned) walkOnPatrol = true;
        }

        // A patrolling civilian perceives nothing: only what it already knew starts an attack.
        if (watchStep(kind_ == Kind::Soldier)) {
            co_await AttackTarget();
            enterRoutine("Patrol");
            co_await gw::WaitSeconds{0.3f};
            continue;
        }
        queryClosestTarget();

        if (now() > attackTime) {
            // Equal flags continue the route, whether both are clear or both are set. Following
            // alone tracks the player. An order alone makes the NPC run to startPosition and, on
            // arrival, switch to standing watch.
            if (orderedMove == followPlayer) {
                speedAmt = walkOnPatrol ? walkSpeed : runSpeed;
                TravelToPoint(wp);
            } else if (followPlayer) {
                followThePlayer(false);
            } else if (distance(myTransform->position(), startPosition) > pickNextDestDist) {
                speedAmt = runSpeed;
                TravelToPoint(startPosition);
            } else {
                stopMoving();
                startRoot(StandWatch(), "StandWatch");
                co_return;
            }
        }
        co_await gw::WaitSeconds{0.3f};
    }
}

// Goes back and forth along the group. Four points give 0, 1, 2, 3, 2, 1, 0, 1. It needs at least
// two points, since both ends step to a neighbour; Patrol handles a group of one before calling
// this.
Object* AICore::PickNextWaypoint(Object*, int n) {
    const gw::WaypointGroup& group = *waypointGroup;
    if (countBackwards) {
        if (n == 0) {
            countBackwards = false;
            return group.at(1);
        }
        return group.at(n - 1);
    }
    if (n >= group.count() - 1) {
        countBackwards = true;
        return group.at(n - 1);
    }
    return group.at(n + 1);
}

// Runs until the target is lost, out of range or unseen for too long, and then returns to the
// awaiting root. Each pass re-reads the target, because CanSeeTarget, the kit or ChangeFaction may
// have changed it during the wait.
gw::Routine AICore::AttackTarget() {
    enterRoutine("AttackTarget");
    for (;;) {
        if (engine().time().timeSinceLevelLoad < 1) co_await gw::WaitSeconds{1};

        const AI* targetBrain = TargetAIComponent.get();
        // All alarm flags are cleared here; a leftover heardPlayer or heardTarget would send the
        // root straight back into the attack.
        if (!target || (targetBrain && !targetBrain->isEnabled() && !huntPlayer)) {
            damaged = false;
            heardPlayer = false;
            heardTarget = false;
            timeout = 0;
            TargetAIComponent.reset();
            co_return;
        }

        const float t = now();
        // Rolled on every step, spoken or not, so what a soldier says never shifts the fight's draws.
        const bool tauntRoll = engine().random().value() < tauntChance;
        // Taunts wait until the alert line has been spoken, unless there are no alert clips.
        if (t > lastTauntTime + tauntDelay && tauntRoll && (alertTaunt || alertSnds.empty()) &&
            !tauntSnds.empty()) {
            speakRandom(tauntSnds, tauntVol);
            lastTauntTime = t;
        }
        // Spoken once per encounter: alertTaunt is cleared when the search below times out.
        // Setting lastTauntTime holds back a taunt right after it.
        if (!alertTaunt && !alertSnds.empty()) {
            speakRandom(alertSnds, alertVol);
            lastTauntTime = t;
            alertTaunt = true;
        }

        const float dist = distance(myTransform->position(), target->transform().position());
        if (huntPlayer) {
            InitializeAnim();
            setTarget(playerTransform.get(), "hunt");
            speedAmt = runSpeed;
            TravelToPoint(playerTransform->transform().position());
        } else {
            if (heardPlayer && (isPlayerTarget() || isLeanTarget())) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (heardTarget) {
                InitializeAnim();
                speedAmt = runSpeed;
                SearchTarget();
            }
            if (dist > attackRangeAmt) {
                setTarget(nullptr, "lost");
                speedAmt = walkSpeed;
                co_return;
            }
        }

        const Object* lean = leanPoint();
        // Must come before CanSeeTarget, which may clear the target that targetEyePoint
        // dereferences.
        lastVisibleTargetPosition = pursueTarget && lean ? lean->transform().position() : targetEyePoint();
        CanSeeTarget();

        if (targetVisible) {
            timeout = now() + kSearchSeconds;
            // Within shootRange the NPC stands and turns towards the target; a turn already
            // running is left to finish. Farther away it closes in, and a hunter is already
            // travelling.
            if (dist <= shootRange) {
                if (!turning) StartRotateTowards(lastVisibleTargetPosition, 20, 2, true);
                speedAmt = 0;
                SetSpeed(0);
                agent->setSpeed(0);
            } else if (!huntPlayer) {
                SearchTarget();
            }
            InitializeAnim();
            speedAmt = runSpeed;

            const Vec3 v = lastVisibleTargetPosition - eyePoint();
            // Height is removed from the direction, so a target above or below still counts as in
            // front and shootAngle limits the horizontal angle alone.
            const float angle = gw::angleBetween(Vec3{v.x, 0, v.z}, myTransform->forward());
            // A player held by a cut scene cannot answer: the fire waits for the view to come back.
            const bool holdsFire = neverShoots() || ((isPlayerTarget() || isLeanTarget()) && playerHeld());
            if (!holdsFire && dist < shootRange && angle < shootAngle) {
                if (attackFinished)
                    co_await Shoot();
                else
                    stopMoving();
            }
        } else if (!huntPlayer && attackFinished) {
            // Each sighting pushes timeout 6 seconds ahead. If the target was last visible at 10,
            // the NPC keeps searching until 16, then forgets it and can give the alert again next
            // time.
            if (timeout <= now()) {
                heardPlayer = false;
                heardTarget = false;
                alertTaunt = false;
                speedAmt = 0;
                SetSpeed(0);
                agent->stop();
                setTarget(nullptr, "lost");
                co_return;
            }
            InitializeAnim();
            speedAmt = runSpeed;
            SetSpeed(runSpeed);
            SearchTarget();
        }

        // animInit shortens the wait to one frame; otherwise the fight is re-evaluated about three
        // times a second.
        if (animInit)
            co_await gw::NextFrame{};
        else
            co_await gw::WaitSeconds{0.3f};
    }
}

// One shot from wind-up to recovery, with attackFinished false throughout so TravelToPoint refuses
// to move the NPC. With delayShootTime 0.3 and shotDuration 0.5, the shot comes after 0.3 seconds
// and recovery takes 0.8 to 1.55 more.
gw::Routine AICore::Shoot() {
    attackFinished = false;
    speedAmt = 0;
    SetSpeed(0);
    agent->stop();
    setAnimState(3);
    if (gw::AnimationController* animator = AnimatorComponent.get()) animator->setTrigger("Attack");
    co_await gw::WaitSeconds{delayShootTime};

    // The aim point is read after the wind-up, so it includes what RotateTowards has tracked in
    // the meantime.
    if (gw::NpcAttack* weapon = NPCAttackComponent.get())
        weapon->fireFrom(eyePoint(), lastVisibleTargetPosition, target.get());
    if (cancelAttackTaunt) vocalFx->stop();
    // Keeps the root loops from moving the NPC for 2 seconds, and lets an NPC targeting this one
    // hear the shot through cover.
    attackTime = now() + 2;
    co_await gw::WaitSeconds{delayShootTime + engine().random().range(shotDuration, shotDuration + 0.75f)};

    attackFinished = true;
    setAnimState(0);
}

void AICore::StartRotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    // Stopping the earlier turn by name leaves a single routine writing the rotation.
    stopRoutine("RotateTowards");
    startRoutine(RotateTowards(position, rotationSpeed, turnTimer, attacking), "RotateTowards");
}

gw::Routine AICore::RotateTowards(Vec3 position, float rotationSpeed, float turnTimer, bool attacking) {
    const float startTime = now();
    SetSpeed(0);
    agent->stop();
    for (;;) {
        if (now() >= startTime + turnTimer || cancelRotate) break;
        turning = true;
        Vec3 look;
        const AI* targetBrain = TargetAIComponent.get();
        // For a lean target the aim point belongs to AttackTarget and is just read here. Otherwise
        // this loop writes it, following a live target while attacking and a fixed position when
        // not.
        if (pursueTarget) {
            if (const Object* lean = leanPoint()) position = lean->transform().position();
            look = lastVisibleTargetPosition;
        } else {
            if (target && attacking && (isPlayerTarget() || (targetBrain && targetBrain->isEnabled())))
                look = targetEyePoint();
            else
                look = position;
            lastVisibleTargetPosition = look;
        }
        const Vec3 v = look - myTransform->position();
        if (v.x == 0 || v.z == 0) break;
        const Quat toward = Quat::lookRotation(Vec3{v.x, 0, v.z});
        const Quat turned =
            gw::slerp(myTransform->rotation(), toward, rotationSpeed * engine().time().deltaTime);
        // Keeps the yaw alone, so the NPC stays upright. Each frame covers rotationSpeed x
        // deltaTime of what remains: speed 10 at 0.02 seconds is a fifth, so 90 degrees left
        // become 72.
        myTransform->setRotation(Quat::euler(0, turned.eulerAngles().y, 0));
        co_await gw::NextFrame{};
    }
    turning = false;
    // Uses up the cancel request, so the next turn can run.
    cancelRotate = false;
}

// --- Commands ---------------------------------------------------------------------------------------

void AICore::CommandNPC() {
    const float t = now();
    gw::Random& random = engine().random();
    if (factionNum == 1 && followOnUse && t > commandedTime + 0.5f) {
        orderedMove = false;
        cancelRotate = false;
        commandedTime = t;
        if (attackFinished && !turning && playerTransform)
            StartRotateTowards(playerTransform->transform().position(), 10, 2, false);
        // No reply is spoken over a joke that is still playing.
        const bool mayReply = !jokeFx || jokePlaying + jokeFx->length() < t;
        const bool first = random.value() > 0.5f;
        if (followPlayer) {
            const gw::AudioClipPtr& reply = first ? stayFx1 : stayFx2;
            if (mayReply && reply) speak(reply);
            // Staying means guarding this spot: StandWatch would otherwise walk back to the old
            // position.
            startPosition = myTransform->position();
            followPlayer = false;
        } else {
            const gw::AudioClipPtr& reply = first ? followFx1 : followFx2;
            if (mayReply && reply) speak(reply);
            followPlayer = true;
        }
    }
    // Counts calls less than 0.5 seconds apart. With jokeActivate at 3, the first three return
    // early and the fourth plays the joke and resets the count. A slower call also resets it to 0.
    if (jokeFx && factionNum == 1 && followOnUse) {
        if (jokeCount == 0) talkedTime = t;
        if (t < talkedTime + 0.5f) {
            talkedTime = t;
            ++jokeCount;
            if (jokeCount <= jokeActivate) return;
            if (jokeFx2)
                speak(voiceDice().value() > 0.5f ? jokeFx : jokeFx2);
            else
                speak(jokeFx);
            jokePlaying = t;
        }
        jokeCount = 0;
    }
}

// Starts no movement itself. The root loop reads the new startPosition on its next pass, and the
// cancelled turn stops holding the NPC in place.
void AICore::GoToPosition(Vec3 position, bool runToPos) {
    startPosition = position;
    orderedMove = runToPos;
    cancelRotate = true;
}

// Dropping the target makes a running attack return on its next pass, so a new one can be chosen
// for the new faction.
void AICore::ChangeFaction(int factionChange) {
    setTarget(nullptr, "faction");
    factionNum = factionChange;
}

// --- Debug drawing ----------------------------------------------------------------------------------

void AICore::lateUpdate() {
    if (drawDebugGizmos) drawSightLines();
}

void AICore::drawSightLines() {
    constexpr gw::Color yellow{1, 0.92f, 0.016f, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    gw::DebugLines& draw = gw::debugLines();
    const Vec3 position = myTransform->position();
    const Vec3 eye = eyePoint();
    drawSphere(draw, position, yellow);
    drawSphere(draw, position + Vec3{0, eyeHeight, 0}, red);

    const Vec3 toLastSeen = lastVisibleTargetPosition - eye;
    const Vec3 end = eye + toLastSeen.normalized() * toLastSeen.length();
    // Green means nothing lies between the eye and the aim point. This plain linecast does not use
    // searchMask, so its colour can differ from targetVisible.
    const gw::Color sight = gw::Physics::linecast(eye, lastVisibleTargetPosition) ? red : green;
    draw.add(eye, end, sight);
    drawSphere(draw, end, sight);
    if (target) draw.add(eye, target->transform().position() + upVec * targetEyeHeight, yellow);
    drawSphere(draw, eye + myTransform->forward() * 0.6f, green);
    const gw::NavAgent* a = object().getComponent<gw::NavAgent>();
    const float radius = a ? a->radius() : 0;
    const Vec3 left = -myTransform->right();
    drawSphere(draw, eye + left * radius, blue);
    drawSphere(draw, eye - left * radius, blue);
}
