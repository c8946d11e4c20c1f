#pragma once
// The ten levels' content in the city: spawn points, each level's content object (its NPCs, patrol
// groups and triggers, inactive until the loader sets the level up), the cut scenes with their shots
// and fades, the traffic, the civilians and the "NPC Manager".
#include <vector>

#include "platform/core/Handle.h"
#include "scenes/CityKit.h"

namespace gw::scenes {

struct CityLevels {
    std::vector<Handle<Object>> levels;      ///< 10 content objects, "Level1".."Level10"
    std::vector<Handle<Object>> spawnPoints; ///< 11, "SpawnPoint0".."SpawnPoint10"
    Handle<Object> lvl6CutScene;
};

// The levels' content, the meeting cut scene of level 1 and the closing one of level 6, the traffic,
// the civilians and the NPC registry.
CityLevels buildCityLevels(CityKit& kit);

// The opening cut scenes of levels 2, 3 and 7 with their manager and the fades that join their shots,
// drawn on `canvas` (the HUD's).
void buildOpeningCutScenes(CityKit& kit, Object& canvas);

} // namespace gw::scenes
