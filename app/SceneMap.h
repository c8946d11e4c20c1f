#pragma once
// The `map` inspector: the active scene seen from above, as the pieces that make its plan. A piece is
// a box or a flat plane drawn by a renderer on an active object: every solid one (a box with a static
// collider: buildings, walls, platforms, cover) and every plane lying on the ground (roads, pavements,
// lawns). Each comes with its object's name, its layer, its material's name, colour (the tint over its
// texture, when it has one) and texture (the image's path under assets/, or empty), whether it is
// solid, and its world-space bounds. Reports and tools draw the city from this instead of a copy of
// its layout.
#include <nlohmann/json.hpp>

#include "platform/core/Scene.h"

namespace gw::app {

// {"scene":NAME,"pieces":[{"name","layer","material","colour":[r,g,b],"texture","solid","min":[x,y,z],
//   "max":[x,y,z]}]}
// with pieces in scene order (parents before their children).
nlohmann::json sceneMapJson(Scene& scene);

} // namespace gw::app
