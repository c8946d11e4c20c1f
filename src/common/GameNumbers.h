#pragma once
// Numbers several folders share. The physics layers and the masks built from them sit with the
// shooter kit, which relies on them; this header brings them in with the rest.
#include "platform/kits/shooter/ShooterLayers.h"

// Levels 1..kLevelCount, played in order; a stored level number of kLevelCount + 1 means all are done.
inline constexpr int kLevelCount = 10;
