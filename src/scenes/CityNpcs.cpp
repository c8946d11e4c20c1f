#include "scenes/CityNpcs.h"

#include <memory>

#include "npc/NavMeshTrafficAI.h"
#include "npc/TrafficLookout.h"
#include "npc/WheelRotation.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/audio/Synth.h"
#include "platform/core/Engine.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/shooter/BodyRemoval.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "scenes/CityLayout.h"

namespace gw::scenes {
namespace {

struct SideLook {
    const char* tag;
    Surface uniform;
    MinimapItemKind marker;
};

SideLook lookOf(NpcSide side) {
    switch (side) {
    case NpcSide::Companion:
        return {"CompanionAI", Surface::CompanionUniform, MinimapItemKind::Companion};
    case NpcSide::Civilian:
        return {"Untagged", Surface::CivilianClothes, MinimapItemKind::Civilian};
    case NpcSide::Enemy:
        break;
    }
    return {"Enemy", Surface::EnemyUniform, MinimapItemKind::Enemy};
}

// What each side says: soldiers call out and taunt in a fight, companions answer orders and joke,
// a civilian cries for help. Everyone has steps (the soldier brain keeps its own quiet).
void giveVoice(AI& brain, NpcSide side) {
    using synth::VoiceLine;
    const auto line = [](VoiceLine l) { return synth::voiceLine(l); };
    for (int i = 0; i < synth::kFootstepVariants; ++i)
        brain.footSteps.push_back(synth::footstep(i));
    switch (side) {
    case NpcSide::Enemy:
        brain.tauntSnds = {line(VoiceLine::TauntComeOn), line(VoiceLine::TauntTooSlow),
                           line(VoiceLine::TauntMissed)};
        brain.alertSnds = {line(VoiceLine::AlertThere), line(VoiceLine::AlertContact),
                           line(VoiceLine::AlertHalt)};
        break;
    case NpcSide::Companion:
        brain.stayFx1 = line(VoiceLine::Staying);
        brain.stayFx2 = line(VoiceLine::YesSir);
        brain.followFx1 = line(VoiceLine::Following);
        brain.followFx2 = line(VoiceLine::YesSir);
        brain.moveToFx1 = line(VoiceLine::MovingOut);
        brain.moveToFx2 = line(VoiceLine::YesSir);
        brain.jokeFx = line(VoiceLine::JokeCrossRoad);
        brain.jokeFx2 = line(VoiceLine::JokeTankBar);
        break;
    case NpcSide::Civilian:
        brain.alertSnds = {line(VoiceLine::HelpMe)};
        break;
    }
}

// Where the models' aim pose holds the muzzle, from the NPC's feet.
constexpr Vec3 kAimedMuzzle{0.2f, 1.36f, 1.1f};
// Soldiers and companions carry the player's rifle's model.
constexpr int kNpcWeaponSlot = 1;

// A name's own small number (FNV-1a), the same on every platform.
std::uint32_t nameHash(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : name)
        h = (h ^ ch) * 16777619u;
    return h;
}

// The model each person wears: soldiers in and before the castle in its guard's grey, the others in
// olive; civilians in one of four outfits by name, so a level looks the same on every run.
std::string modelOf(const NpcSpec& spec) {
    switch (spec.side) {
    case NpcSide::Companion:
        return "characters/companion.gltf";
    case NpcSide::Civilian:
        return "characters/civilian_" + std::to_string(nameHash(spec.name) % 4 + 1) + ".gltf";
    case NpcSide::Enemy:
        break;
    }
    constexpr float kApproach = 12; // the royal gate's forecourt counts as the castle's
    const bool castle = spec.position.x > city::kCastle.min.x - kApproach &&
                        spec.position.x < city::kCastle.max.x + kApproach &&
                        spec.position.z > city::kCastle.min.y - kApproach &&
                        spec.position.z < city::kCastle.max.y + kApproach;
    return castle ? "characters/soldier_castle.gltf" : "characters/soldier_guard.gltf";
}

// What the body shows beyond the controller's state, read when a pose is wanted (never headless).
struct NpcCues {
    Handle<AI> brain;
    Handle<NpcDamage> damage;
    Handle<NavAgent> agent;
    int deathVariant;

    void operator()(CharacterCues& cues) const {
        const auto now = static_cast<float>(gameTime().time);
        if (const NavAgent* a = agent.get()) {
            const Vec3 v = a->velocity();
            cues.speed = Vec2{v.x, v.z}.length();
        }
        if (const NpcDamage* d = damage.get()) {
            cues.dead = d->dead;
            cues.deadFor = now - d->lastDamageTime;
            cues.deathVariant = d->lastDamageKind == DamageKind::Explosion ? 1 : deathVariant;
            cues.hitAge = d->lastDamageTime >= 0 ? now - d->lastDamageTime : -1;
            cues.hitUpper = d->lastHitHeight < 0 || d->lastHitHeight > kHipHeight;
        }
        const AI* b = brain.get();
        // A companion answers the player's command (follow or stay) with a wave.
        if (b && b->commandedTime > 0 && now - b->commandedTime < kReplyWave) {
            cues.gesture = "wave";
            cues.gestureAge = now - b->commandedTime;
            cues.gestureLength = kReplyWave;
        }
        if (b && !cues.dead && b->AnimatorComponent && b->AnimatorComponent->getInteger("AnimState") == 3) {
            cues.aiming = true;
            const Vec3 eye = b->transform().position() + Vec3{0, kShoulderHeight, 0};
            const Vec3 to = b->lastVisibleTargetPosition - eye;
            const float flat = Vec2{to.x, to.z}.length();
            if (flat > 0.1f) cues.aimPitch = std::atan2(-to.y, flat) * 57.29578f;
        }
    }

    static constexpr float kHipHeight = 0.95f;      // of the models: hits above it are upper-body hits
    static constexpr float kShoulderHeight = 1.42f; // where the rifle is aimed from
    static constexpr float kReplyWave = 1.2f;       // seconds
};

} // namespace

// Which clip each state of npcAnimations() shows, with its blend time; walking and running follow the
// agent's speed (the models' walk covers 1.45 m/s, their run 4.2 m/s). The shot's kick comes after the
// brain's aim time (its delayShootTime, 0.35 s), out of the aim it starts in.
std::shared_ptr<const CharacterClipSet> npcClips() {
    static const std::shared_ptr<const CharacterClipSet> clips = [] {
        auto set = std::make_shared<CharacterClipSet>();
        set->states = {{"Idle", "idle", true, 0.2f},
                       {"Walk", "walk", true, 0.2f, 1.45f},
                       {"Run", "run", true, 0.15f, 4.2f},
                       {"Aim", "aim", true, 0.15f},
                       {"Attack", "fire", false, 0.1f, 0, 0.35f}};
        return set;
    }();
    return clips;
}

// One graph for every NPC: idle, walk, run by "AnimState"; the shot on "Attack"; the big blow's fall
// on "isBigBlowDeath" (the player's close-range reaction).
std::shared_ptr<const AnimationGraph> npcAnimations() {
    static const std::shared_ptr<const AnimationGraph> graph = [] {
        using C = AnimationCondition;
        AnimationControllerDefinition d;
        d.parameters = {{"AnimState", AnimationParameterType::Int, 0},
                        {"Attack", AnimationParameterType::Trigger, 0},
                        {"isBigBlowDeath", AnimationParameterType::Bool, 0}};
        d.states = {{"Idle", 2, true},
                    {"Walk", 1, true},
                    {"Run", 0.7f, true},
                    {"Attack", 0.5f, false},
                    {"BigBlowDeath", 1.2f, false},
                    {"Aim", 1, true}};
        d.transitions = {{"", "Idle", {C::intEquals("AnimState", 0), C::isFalse("isBigBlowDeath")}},
                         {"", "Walk", {C::intEquals("AnimState", 1), C::isFalse("isBigBlowDeath")}},
                         {"", "Run", {C::intEquals("AnimState", 2), C::isFalse("isBigBlowDeath")}},
                         {"", "Attack", {C::trigger("Attack")}},
                         {"", "BigBlowDeath", {C::isTrue("isBigBlowDeath")}},
                         {"Attack", "Idle", {}, 1.0f},
                         // Standing to shoot (AnimState 3) holds the aim between shots.
                         {"Idle", "Aim", {C::intEquals("AnimState", 3)}},
                         {"Walk", "Aim", {C::intEquals("AnimState", 3)}},
                         {"Run", "Aim", {C::intEquals("AnimState", 3)}}};
        return AnimationGraph::build(d);
    }();
    return graph;
}

NpcBody buildNpcBody(CityKit& kit, Object& npc, const NpcSpec& spec) {
    Object& model = kit.scene().createObject("Model", npc);
    model.transform().setLocalPosition({0, 0, 0});
    auto& body = model.addComponent<SkinnedMeshRenderer>(modelOf(spec), npcClips());
    body.setSharedMaterial(kit.material(lookOf(spec.side).uniform)); // the plain figure's colour
    if (spec.side == NpcSide::Civilian) return {body, nullptr};
    return {body, &buildHeldWeapon(model, kNpcWeaponSlot, body)}; // the rifle in the right hand
}

AI& buildNpc(CityKit& kit, Object& parent, const NpcSpec& spec) {
    const SideLook look = lookOf(spec.side);
    const bool civilian = spec.side == NpcSide::Civilian;
    Object& npc = kit.scene().createObject(spec.name, parent);
    npc.setTag(look.tag);
    npc.setLayer(kNpcLayer);
    npc.transform().setPosition(spec.position);
    npc.transform().setEulerAngles({0, spec.yaw, 0});

    auto& capsule = npc.addComponent<CapsuleCollider>(0.35f, 1.8f);
    capsule.setCenter({0, 0.9f, 0});
    auto& agent = npc.addComponent<NavAgent>();
    agent.setRadius(0.4f);
    agent.setHeight(1.8f);
    agent.setAngularSpeed(360);
    // The companion keeps by the player's side: steering round the player's body would hold it off the
    // very spots it heads for (and round everyone else with it: the crowd cannot single out the player).
    agent.setAvoidsOthers(spec.side != NpcSide::Companion);
    // People walk their own paths (a small part of what the crowd's full steering costs), stepping aside
    // for anyone in their way; the companion only keeps out of the others.
    agent.setKeepsToPath(true);
    npc.addComponent<AnimationController>(npcAnimations());
    auto& damage = npc.addComponent<NpcDamage>();
    damage.hitPoints = spec.hitPoints;
    damage.civilian = civilian;
    npc.addComponent<BodyRemoval>();
    npc.addComponent<MinimapItem>(look.marker);

    const NpcBody body = buildNpcBody(kit, npc, spec);
    if (body.weapon) {
        auto& attack = npc.addComponent<NpcAttack>();
        attack.damage = spec.damage;
        attack.hitMask = kSightMask; // NPCs shoot at what they can see
        // The flash drawn on the rifle's muzzle (placed where the aim pose holds it, for a body without
        // a model).
        Object& model = body.body.object();
        Object& flash = kit.addDecor(model, "Muzzle Flash", npc.transform().transformPoint(kAimedMuzzle),
                                     {0.2f, 0.2f, 0.2f}, Surface::MuzzleFlash, PrimitiveKind::Sphere);
        flash.getComponent<Renderer>()->attachTo(*body.weapon, "muzzle");
        flash.setActive(false);
        attack.muzzleFlash = flash;
    }

    AI& brain = npc.addComponent<AI>();
    brain.objectWithAnims = npc;
    brain.IsCivilion = civilian;
    brain.factionNum = spec.side == NpcSide::Enemy ? 2 : 1;
    brain.followOnUse = spec.followOnUse;
    brain.huntPlayer = spec.huntPlayer;
    brain.standWatch = spec.standWatch;
    brain.waypointGroup = spec.patrol;
    brain.firstWaypoint = spec.firstWaypoint;
    brain.walkOnPatrol = spec.walkOnPatrol;
    brain.attackRange = spec.attackRange;
    brain.attackRangeAmt = spec.attackRange;
    brain.shootRange = spec.shootRange;
    brain.walkSpeed = civilian ? 1.3f : 1.6f;
    brain.runSpeed = civilian ? 4.5f : 5.5f;
    brain.shootAngle = 6;
    brain.shotDuration = 0.6f;
    giveVoice(brain, spec.side);
    body.body.setCueSource(NpcCues{brain, damage, agent, static_cast<int>(nameHash(spec.name) % 2)});
    return brain;
}

WaypointGroup& buildWaypointGroup(CityKit& kit, Object& parent, const std::string& name,
                                  std::span<const Vec3> points) {
    Object& group = kit.scene().createObject(name, parent);
    auto& waypoints = group.addComponent<WaypointGroup>();
    int i = 1;
    for (Vec3 p : points) {
        Object& w = kit.scene().createObject("Waypoint " + std::to_string(i++), group);
        w.transform().setPosition(p);
        waypoints.wayPoints.emplace_back(w);
    }
    return waypoints;
}

Object& buildTrafficRoute(CityKit& kit, Object& parent, const std::string& name,
                          std::span<const Vec3> points) {
    Object& route = kit.scene().createObject(name, parent);
    int i = 0;
    for (Vec3 p : points) {
        Object& w = kit.scene().createObject("wp" + std::to_string(i++), route);
        w.transform().setPosition(p);
    }
    return route;
}

Object& buildTrafficCar(CityKit& kit, Object& parent, const std::string& name, Object& route, int spawnIndex,
                        Surface paint) {
    const Transform& routeTransform = route.transform();
    const Vec3 at = routeTransform.child(spawnIndex).position();
    const Vec3 next = routeTransform.child((spawnIndex + 1) % routeTransform.childCount()).position();
    Object& car = kit.scene().createObject(name, parent);
    car.setTag("Traffic");
    car.setLayer(kTrafficLayer);
    car.transform().setPosition(at);
    car.transform().setForward(next - at);

    auto& agent = car.addComponent<NavAgent>();
    agent.setRadius(1.2f);
    agent.setHeight(1.6f);
    agent.setSpeed(7);
    agent.setAcceleration(6);
    agent.setAngularSpeed(120);
    agent.setStoppingDistance(0.5f);
    // A car keeps its lane: it brakes for people (its lookout, its volume) rather than swerving round them.
    agent.setAvoidsOthers(false);
    agent.setKeepsToPath(true);
    // The volume it stops for: a box just ahead of the bumper, clear of the road.
    auto& volume = car.addComponent<BoxCollider>(Vec3{2.2f, 1.4f, 3});
    volume.setTrigger(true);
    // What it stops for is people and other cars; the road and the kerbs it always touches are left out.
    volume.setTriggerLayers(layerBitOf(kPlayerLayer) | layerBitOf(kNpcLayer) | layerBitOf(kTrafficLayer));
    volume.setCenter({0, 1.1f, 3.8f});
    auto& traffic = car.addComponent<NavMeshTrafficAI>();
    traffic.wpp = route;
    traffic.spawnIndex = spawnIndex;
    car.addComponent<TrafficLookout>(); // its defaults are this body's size
    auto& marker = car.addComponent<MinimapItem>(MinimapItemKind::Custom);
    marker.setCustomKind("car");

    Object& body = kit.scene().createObject("Body", car);
    body.setTag("Traffic");
    body.setLayer(kTrafficLayer);
    body.transform().setLocalPosition({0, 0.8f, 0});
    body.addComponent<BoxCollider>(Vec3{1.9f, 1.2f, 4.4f});
    body.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube, {1.9f, 1.0f, 4.4f}))
        .setSharedMaterial(kit.material(paint));
    Object& cabin = kit.scene().createObject("Cabin", body);
    cabin.transform().setLocalPosition({0, 0.75f, -0.3f});
    cabin.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cube, {1.7f, 0.6f, 2.2f}))
        .setSharedMaterial(kit.material(Surface::Glass));
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.4f, 1.4f}) {
            // The wheel's own x axis is its axle: the cylinder lies on its side.
            Object& wheel = kit.scene().createObject("Wheel", car);
            wheel.transform().setLocalPosition({x, 0.35f, z});
            wheel.addComponent<WheelRotation>();
            Object& tyre = kit.scene().createObject("Tyre", wheel);
            tyre.transform().setLocalEulerAngles({0, 0, 90});
            tyre.addComponent<Renderer>(Mesh::primitive(PrimitiveKind::Cylinder, {0.7f, 0.25f, 0.7f}))
                .setSharedMaterial(kit.material(Surface::Tyre));
        }
    return car;
}

} // namespace gw::scenes
