#pragma once
// The level flow's managers for the gameplay scene: GamePlaymanager and LevelsManager wired to the
// HUD and to the city's level content, and the shooter kit's call points plugged into the level flow.
#include <vector>

#include "level/GamePlaymanager.h"
#include "level/LevelsManager.h"
#include "platform/core/Handle.h"
#include "platform/core/Scene.h"
#include "platform/kits/shooter/PlayerRig.h"
#include "scenes/GameplayHud.h"

namespace gw {
class NpcRegistry;
}

namespace gw::scenes {

// What the city gives the level flow.
struct LevelContent {
    Handle<Object> character;                ///< the player's root object
    std::vector<Handle<Object>> levels;      ///< 10 content objects, inactive until their level is set up
    std::vector<Handle<Object>> spawnPoints; ///< 11: one per level, then level 1's after the tutorial
    Handle<Object> bankBuilding, uperHall, lowerHall;
    Handle<Object> lvl6CutScene;
    Handle<Object> playerCam;
    Handle<Object> target;
    float atkTime = 0.5f; ///< seconds before the player's close-range blow lands
};

struct LevelFlow {
    Handle<GamePlaymanager> manager;
    Handle<LevelsManager> loader;
};

// Creates the objects "GamePlaymanager" and "LevelsManager" (before the HUD's first run needs them).
LevelFlow buildLevelFlow(Scene& scene, const GameplayHud& hud, const LevelContent& content);

// The player's rig with the player camera, and the level flow plugged into the kit: the per-level
// weapon loadout when the inventory wakes, and the level failed when the player dies.
PlayerRig buildLevelPlayer(Scene& scene, Vec3 position);

// Enemy deaths count when their bodies are removed (civilians and following companions do not).
void countEnemyDeaths(NpcRegistry& registry);

} // namespace gw::scenes
