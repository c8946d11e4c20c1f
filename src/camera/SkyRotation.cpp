/*
 * Derives the sky's angle afresh from total game time on each update: 10 s at 0.5 gives 5 degrees.
 */
#include "camera/SkyRotation.h"

#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"

void SkyRotation::update() {
    gw::Material& sky = gw::require(gw::renderSettings().skybox.get());
    sky.setFloat("_Rotation", static_cast<float>(gw::gameTime().time) * rotationSpeed);
}
