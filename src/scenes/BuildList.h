#pragma once
// The game's scenes in build order: 0 the start scene, 1 "MainMenu", 2 the gameplay city.
#include <vector>

#include "platform/core/Scene.h"

namespace gw::scenes {

// How many scenes buildList() holds; the command line checks scene numbers against it without linking
// the scenes themselves.
inline constexpr int kSceneCount = 3;

std::vector<SceneDefinition> buildList();

} // namespace gw::scenes
