/*
 * Moves the player through the walker's teleport when there is one, so speed and fall tracking are
 * reset along with the position, then passes the same position to the camera's link if both exist.
 */
#include "platform/kits/shooter/PlayerMover.h"

#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/PlayerWalker.h"
#include "platform/kits/shooter/ShooterPlayer.h"

namespace gw {

void PlayerMover::moveTo(Vec3 position) {
    if (PlayerWalker* walker = object().getComponent<PlayerWalker>())
        walker->teleport(position);
    else
        transform().setPosition(position);
    const ShooterPlayer* player = object().getComponent<ShooterPlayer>();
    if (Object* cam = player ? player->cameraObj.get() : nullptr)
        if (PlayerCameraLink* link = cam->getComponent<PlayerCameraLink>())
            link->playerMovedInstantly(position);
}

} // namespace gw
