#pragma once
// The people and cars of the city: one factory for every NPC (enemy soldiers, companions, civilians,
// all driven by the AI brain), waypoint groups and traffic routes as parents with ordered children,
// and the traffic cars.
//
// An NPC object: tag "Enemy" / "CompanionAI" (civilians stay untagged), layer 13 (the layer the
// player's use action commands and the brains' sight rays see), a capsule collider, a NavAgent, the
// animation controller with "AnimState", "Attack" and "isBigBlowDeath", the kit's damage, attack and
// body-removal components, a minimap item, the AI brain last (it reads the others when enabled), and a
// child "Model" with the skinned body of its side (assets/characters) and, for the armed, the muzzle
// flash.
#include <memory>
#include <span>
#include <string>

#include "npc/AI.h"
#include "platform/anim/AnimationGraph.h"
#include "platform/anim/CharacterAnimator.h"
#include "platform/core/Handle.h"
#include "platform/kits/shooter/WaypointGroup.h"
#include "scenes/CityKit.h"

namespace gw {
class SkinnedMeshRenderer;
}

namespace gw::scenes {

enum class NpcSide { Enemy, Companion, Civilian };

struct NpcSpec {
    std::string name;
    Vec3 position;
    float yaw = 0; ///< degrees, 0 faces north (+z)
    NpcSide side = NpcSide::Enemy;
    // Patrol: the group and the 1-based waypoint to start at; without a group the NPC stands watch.
    Handle<WaypointGroup> patrol{};
    int firstWaypoint = 1;
    bool walkOnPatrol = true;
    bool standWatch = false;
    bool huntPlayer = false;
    bool followOnUse = false; ///< a companion the player commands
    float hitPoints = 100;
    float attackRange = 30;
    float shootRange = 15;
    float damage = 8; ///< per shot
};

// The one animation graph every NPC shares ("AnimState", "Attack", "isBigBlowDeath").
std::shared_ptr<const AnimationGraph> npcAnimations();
// The clips the NPCs' models play for its states.
std::shared_ptr<const CharacterClipSet> npcClips();

// The body someone of `spec` wears, as the child "Model" of `npc`: the side's model and, for the armed,
// the rifle in the right hand. It stands still in the idle clip until something gives it cues (buildNpc
// does; a cut scene's people just stand).
struct NpcBody {
    SkinnedMeshRenderer& body;
    SkinnedMeshRenderer* weapon; ///< null for civilians
};
NpcBody buildNpcBody(CityKit& kit, Object& npc, const NpcSpec& spec);

// Builds the NPC under `parent` (inactive parents keep it asleep until their level starts).
AI& buildNpc(CityKit& kit, Object& parent, const NpcSpec& spec);

// A waypoint group: an object named `name` with one child per point, in order, and the kit's
// WaypointGroup listing them.
WaypointGroup& buildWaypointGroup(CityKit& kit, Object& parent, const std::string& name,
                                  std::span<const Vec3> points);

// A traffic route: the parent `wpp` whose children, in order, are the waypoints of a loop.
Object& buildTrafficRoute(CityKit& kit, Object& parent, const std::string& name,
                          std::span<const Vec3> points);

// A traffic car starting at waypoint `spawnIndex` of `route`; `paint` colours its body.
Object& buildTrafficCar(CityKit& kit, Object& parent, const std::string& name, Object& route, int spawnIndex,
                        Surface paint);

// Objects named with these prefixes hold ordered waypoint children (the scene test walks them).
inline constexpr const char* kPatrolPrefix = "Patrol ";
inline constexpr const char* kWalkPrefix = "Walk ";
inline constexpr const char* kTrafficPrefix = "wpp ";

} // namespace gw::scenes
