#include "npc/WheelRotation.h"

#include "platform/core/Engine.h"

void WheelRotation::update() {
    // The step adds the x component of the world rotation quaternion to the spin: the wheels' familiar
    // uneven roll comes from it.
    const gw::Quat rotation = transform().rotation();
    transform().rotate({rotation.x + 500.0f * gw::gameTime().deltaTime, 0, 0}, gw::Space::Self);
}
