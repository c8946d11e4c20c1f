#pragma once
// A walled yard on a real navigation mesh for the brain tests: 100 m of ground, a wall across the
// middle and a closed room, the player rig with its camera, the "NPC Manager", and soldiers built the
// way the level templates build them (collider, agent, animation, attack and damage, then the brain).
//
// The player's walker is switched off so a test places the player and sets its stance flags by hand.
#include <functional>
#include <string>

#include "camera/CameraControl.h"
#include "npc/AI.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Synth.h"
#include "platform/kits/shooter/NpcAttack.h"
#include "platform/kits/shooter/NpcDamage.h"
#include "platform/kits/shooter/NpcRegistry.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"
#include "platform/kits/shooter/WaypointGroup.h"
#include "platform/kits/shooter/Weapon.h"
#include "platform/kits/shooter/WeaponInventory.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "support/EngineFixture.h"

namespace gw::test {

inline std::shared_ptr<const AnimationGraph> soldierAnimations() {
    using C = AnimationCondition;
    AnimationControllerDefinition d;
    d.parameters = {{"AnimState", AnimationParameterType::Int},
                    {"Attack", AnimationParameterType::Trigger},
                    {"isBigBlowDeath", AnimationParameterType::Bool}};
    d.states = {{.name = "Idle", .length = 2, .loop = true},
                {.name = "Walk", .length = 1, .loop = true},
                {.name = "Run", .length = 0.5f, .loop = true},
                {.name = "Attack", .length = 0.8f}};
    d.transitions = {{.to = "Walk", .conditions = {C::intEquals("AnimState", 1)}},
                     {.to = "Run", .conditions = {C::intEquals("AnimState", 2)}},
                     {.to = "Idle", .conditions = {C::intEquals("AnimState", 0)}},
                     {.to = "Attack", .conditions = {C::trigger("Attack")}}};
    static const auto graph = AnimationGraph::build(d);
    return graph;
}

class NpcYard : public EngineFixture {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    NpcYard() {
        block("Ground", {0, -0.5f, 0}, {100, 1, 100}, NavArea::Walkable);
        block("Wall", {0, 2, -20}, {30, 4, 1}, NavArea::Obstacle); // across x -15..15 at z = -20
        // A closed room around (30, 0, 30): nothing outside sees in.
        block("RoomN", {30, 2, 34}, {9, 4, 1}, NavArea::Obstacle);
        block("RoomS", {30, 2, 26}, {9, 4, 1}, NavArea::Obstacle);
        block("RoomE", {34, 2, 30}, {1, 4, 9}, NavArea::Obstacle);
        block("RoomW", {26, 2, 30}, {1, 4, 9}, NavArea::Obstacle);
        engine.system<NavSystem>().rebuild();

        rig = buildPlayerRig(*scene, {0, 1.05f, -40}, [](WeaponInventory& inv) {
            for (int i = 0; i < 5; ++i)
                inv.setOwned(i, true);
            inv.firstWeapon = 1;
        });
        auto& view = rig.camera->addComponent<CameraControl>();
        view.playerObj = rig.player;
        view.weaponObj = rig.weaponHolder;
        rig.walker->capsule = rig.player->getComponent<CapsuleCollider>(); // found at its first run otherwise
        rig.walker->setEnabled(false);
        rig.shooter->invulnerable = true;
        registry = &create(kNpcRegistryObjectName).addComponent<NpcRegistry>();
    }

    Object& block(std::string name, Vec3 centre, Vec3 size, NavArea area) {
        Object& o = create(std::move(name));
        o.transform().setPosition(centre);
        auto& box = o.addComponent<BoxCollider>(size);
        box.setStatic(true);
        box.setNavArea(area);
        return o;
    }

    // A soldier at `at` facing `yaw`; `configure` sets the brain's scene values before it wakes.
    AI& npc(std::string name, Vec3 at, float yaw = 0, const std::function<void(AI&)>& configure = {}) {
        return person<AI>(std::move(name), at, yaw, configure);
    }

    // A body built like a soldier's with `Brain` as its brain; `beforeBrain` adds what goes on the
    // object ahead of the brain.
    template <class Brain>
    Brain& person(std::string name, Vec3 at, float yaw, const std::function<void(Brain&)>& configure,
                  const std::function<void(Object&)>& beforeBrain = {}) {
        Object& o = create(std::move(name));
        o.setActive(false);
        o.setLayer(13);
        o.transform().setPositionAndRotation(at, Quat::euler(0, yaw, 0));
        o.addComponent<CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
        o.addComponent<NavAgent>().setRadius(0.4f);
        o.addComponent<AnimationController>(soldierAnimations());
        o.addComponent<NpcAttack>().spread = 0;
        o.addComponent<NpcDamage>();
        if (beforeBrain) beforeBrain(o);
        Brain& brain = o.addComponent<Brain>();
        if (configure) configure(brain);
        o.setActive(true);
        return brain;
    }

    WaypointGroup& route(std::initializer_list<Vec3> points) {
        Object& o = create("Route");
        auto& group = o.addComponent<WaypointGroup>();
        for (Vec3 p : points) {
            Object& wp = create("Waypoint" + std::to_string(group.count() + 1));
            wp.transform().setPosition(p);
            group.wayPoints.push_back(wp);
        }
        return group;
    }

    // Steps until `done` or `seconds` of game time; true when done.
    template <class Done> bool stepUntil(float seconds, Done done) {
        for (float t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            stepFrames(1);
        }
        return done();
    }

    void placePlayer(Vec3 at) { rig.player->transform().setPosition(at); }
    PlayerWalker& walker() { return *rig.walker; }
    Weapon& weapon() { return rig.inventory->current(); }
    float now() const { return static_cast<float>(engine.time().time); }
    static int animState(const AI& brain) { return brain.AnimatorComponent->getInteger("AnimState"); }
    // Without the height (agent destinations sit on the mesh, a little above the ground).
    static Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
    static Vec3 position(const AI& brain) { return brain.transform().position(); }
    static NpcAttack& attack(const AI& brain) { return *brain.object().getComponent<NpcAttack>(); }

    PlayerRig rig;
    NpcRegistry* registry = nullptr;
};

} // namespace gw::test
