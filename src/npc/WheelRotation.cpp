#include "npc/WheelRotation.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavAgent.h"
#include "platform/render/RenderSystem.h"

void WheelRotation::start() {
    car_ = object().getComponentInParent<gw::NavAgent>();
    render_ = engine().findSystem<gw::RenderSystem>();
}

void WheelRotation::update() {
    // The spin serves only the picture: a run that draws none (headless) leaves the wheels as they are.
    if (render_ && !render_->drawsPictures()) return;
    unspun_ += gw::gameTime().deltaTime;
    if (const gw::NavAgent* car = car_.get(); car && !car->stepsNext()) return;
    // The step adds the x component of the world rotation quaternion to the spin: the wheels' familiar
    // uneven roll comes from it.
    const gw::Quat rotation = transform().rotation();
    transform().rotate({rotation.x + 500.0f * unspun_, 0, 0}, gw::Space::Self);
    unspun_ = 0;
}
