#include "npc/WheelRotation.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"

void WheelRotation::start() { car_ = object().getComponentInParent<gw::NavAgent>(); }

void WheelRotation::update() {
    unspun_ += gw::gameTime().deltaTime;
    if (const gw::NavAgent* car = car_.get(); car && !car->stepsNext()) return;
    // The step adds the x component of the world rotation quaternion to the spin: the wheels' familiar
    // uneven roll comes from it.
    const gw::Quat rotation = transform().rotation();
    transform().rotate({rotation.x + 500.0f * unspun_, 0, 0}, gw::Space::Self);
    unspun_ = 0;
}
