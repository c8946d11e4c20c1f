#pragma once
// Creates NPCs at run time from a template, at the spawner's position and rotation, and hands each one
// over to its brain: the brain learns its spawner, hunts when the spawner hunts, is marked spawned, gets
// the spawner's waypoint group and first waypoint, runs (not walks) its patrol and never just stands
// watch, and restarts; then it is sent running towards the player (a hunter) or the first waypoint.
//
// The template builds the NPC in the given scene and returns its root object. Build it inactive (the
// spawner places and activates it, so the brain's set-up runs once, at the spawner) and add the brain
// after the components it uses. An object that comes back active is deactivated, placed and activated.
#include <functional>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Handle.h"

namespace gw {

class NpcBrain;
class Scene;
class WaypointGroup;

class NpcSpawner : public Behaviour {
  public:
    const char* typeName() const override { return "NpcSpawner"; }

    // --- Set by the scene ---
    std::function<Object&(Scene&)> npcTemplate;
    bool huntPlayer = false;
    Handle<WaypointGroup> waypointGroup; ///< optional: what the spawned NPCs patrol
    int firstWaypoint = 1;               ///< 1-based
    int maxActive = 1;                   ///< spawned NPCs alive at once [Limit: >= 0]
    int totalSpawns = 1;                 ///< NPCs this spawner makes in all; 0: no limit
    float spawnDelay = 0;                ///< game seconds from the first run to the first NPC
    float spawnInterval = 5.0f;          ///< game seconds between NPCs

    // --- State ---
    int spawnedTotal = 0;

    // Spawns one NPC now (limits aside); null when the template is missing or builds no brain.
    NpcBrain* spawnNpc();
    // The death of a spawned NPC: off the list of live ones.
    void forget(NpcBrain& brain);
    std::size_t liveCount() const;

  protected:
    void start() override;
    void update() override;

  private:
    struct Entry {
        Handle<Behaviour> owner;
        NpcBrain* brain;
    };
    std::vector<Entry> spawned_;
    double nextSpawnTime_ = 0;
};

} // namespace gw
