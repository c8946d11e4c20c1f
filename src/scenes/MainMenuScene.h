#pragma once
#include "platform/core/Scene.h"

namespace gw::scenes {

// Scene 1, "MainMenu": the title panel, weapon and level selection, the exit, settings, information
// and loading overlays.
void buildMainMenuScene(Scene& scene);

} // namespace gw::scenes
