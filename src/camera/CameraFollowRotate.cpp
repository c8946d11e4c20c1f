/*
 * Places its object at an offset from the target, then turns it; the position is set first because
 * lookAt aims from there.
 */
#include "camera/CameraFollowRotate.h"

#include "platform/core/Log.h"

void CameraFollowRotate::Refresh() {
    if (!target) {
        gw::Log::warning("Missing target ref !");
        return;
    }
    const gw::Transform& t = target->transform();
    // In Self space the offset turns with the target; otherwise it stays along the world axes.
    if (offsetPositionSpace == gw::Space::Self)
        transform().setPosition(t.transformPoint(offsetPosition));
    else
        transform().setPosition(t.position() + offsetPosition);

    if (lookAt)
        transform().lookAt(t.position());
    else
        transform().setRotation(t.rotation());
}
