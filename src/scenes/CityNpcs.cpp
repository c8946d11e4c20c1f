#include "scenes/CityNpcs.h"

#include <memory>

#include "npc/NavMeshTrafficAI.h"
#include "npc/WheelRotation.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/audio/Synth.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/kits/shooter/BodyRemoval.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/ShooterLayers.h"
#include "platform/nav/NavAgent.h"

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

} // namespace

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
                    {"BigBlowDeath", 1.2f, false}};
        d.transitions = {{"", "Idle", {C::intEquals("AnimState", 0), C::isFalse("isBigBlowDeath")}},
                         {"", "Walk", {C::intEquals("AnimState", 1), C::isFalse("isBigBlowDeath")}},
                         {"", "Run", {C::intEquals("AnimState", 2), C::isFalse("isBigBlowDeath")}},
                         {"", "Attack", {C::trigger("Attack")}},
                         {"", "BigBlowDeath", {C::isTrue("isBigBlowDeath")}},
                         {"Attack", "Idle", {}, 1.0f}};
        return AnimationGraph::build(d);
    }();
    return graph;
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
    npc.addComponent<AnimationController>(npcAnimations());
    auto& damage = npc.addComponent<NpcDamage>();
    damage.hitPoints = spec.hitPoints;
    damage.civilian = civilian;
    npc.addComponent<BodyRemoval>();
    npc.addComponent<MinimapItem>(look.marker);

    Object& model = kit.scene().createObject("Model", npc);
    model.transform().setLocalPosition({0, 0, 0});
    kit.addDecor(model, "Body", spec.position + Vec3{0, 0.8f, 0}, {0.6f, 1.6f, 0.6f}, look.uniform,
                 PrimitiveKind::Capsule);
    kit.addDecor(model, "Head", spec.position + Vec3{0, 1.68f, 0}, {0.32f, 0.32f, 0.32f}, Surface::Skin,
                 PrimitiveKind::Sphere);
    if (!civilian) {
        auto& attack = npc.addComponent<NpcAttack>();
        attack.damage = spec.damage;
        attack.hitMask = kSightMask; // NPCs shoot at what they can see
        Object& gun = kit.addDecor(model, "Gun", npc.transform().transformPoint({0.25f, 1.2f, 0.45f}),
                                   {0.08f, 0.12f, 0.7f}, Surface::Metal);
        gun.transform().setRotation(npc.transform().rotation());
        Object& flash =
            kit.addDecor(gun, "Muzzle Flash", npc.transform().transformPoint({0.25f, 1.2f, 0.85f}),
                         {0.2f, 0.2f, 0.2f}, Surface::MuzzleFlash, PrimitiveKind::Sphere);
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
    // The volume it stops for: a box just ahead of the bumper, clear of the road.
    auto& volume = car.addComponent<BoxCollider>(Vec3{2.2f, 1.4f, 3});
    volume.setTrigger(true);
    volume.setCenter({0, 1.1f, 3.8f});
    auto& traffic = car.addComponent<NavMeshTrafficAI>();
    traffic.wpp = route;
    traffic.spawnIndex = spawnIndex;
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
