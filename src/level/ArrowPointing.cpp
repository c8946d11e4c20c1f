#include "level/ArrowPointing.h"

#include "platform/core/Engine.h"

void ArrowPointing::update() {
    const float dt = gw::gameTime().deltaTime;
    pt += dt;
    if (pt >= 1) return;
    // The world down direction is applied in the arrow's own axes: a tilted arrow drops askew.
    transform().translate(-transform().up() * dt, gw::Space::Self);
}
