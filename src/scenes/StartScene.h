#pragma once
#include "platform/core/Scene.h"

namespace gw::scenes {

// Scene 0: the consent screen over the splash, the ads manager and the publisher profile.
void buildStartScene(Scene& scene);

} // namespace gw::scenes
