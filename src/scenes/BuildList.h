#pragma once
// The game's scenes in build order: 0 the start scene, 1 "MainMenu", 2 the gameplay city.
#include <vector>

#include "platform/core/Scene.h"

namespace gw::scenes {

std::vector<SceneDefinition> buildList();

} // namespace gw::scenes
