#pragma once
#include "platform/core/Scene.h"

namespace gw::scenes {

// Scene 2: the gameplay city shared by the ten levels: its geometry, the player with the camera, the
// HUD and the level flow's managers, the levels' content, cut scenes, traffic and civilians.
void buildCityScene(Scene& scene);

} // namespace gw::scenes
