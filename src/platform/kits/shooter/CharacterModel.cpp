/*
 * Links the body to the camera once at start, then compares the model's active state with the
 * camera's view each frame.
 */
#include "platform/kits/shooter/CharacterModel.h"

#include "platform/kits/shooter/PlayerCameraLink.h"
#include "platform/kits/shooter/ShooterPlayer.h"

namespace gw {

void CharacterModel::start() {
    // A camera already set wins; otherwise the player above this object supplies it.
    if (!cameraObj)
        if (const ShooterPlayer* p = object().getComponentInParent<ShooterPlayer>()) cameraObj = p->cameraObj;
    if (Object* cam = cameraObj.get())
        if (PlayerCameraLink* link = cam->getComponent<PlayerCameraLink>())
            link->attachCharacterModel(object(), *this, constantLooking);
}

void CharacterModel::lateUpdate() {
    Object* body = model.get();
    Object* cam = cameraObj.get();
    const PlayerCameraLink* link = cam ? cam->getComponent<PlayerCameraLink>() : nullptr;
    if (!body || !link) return;
    const bool show = link->thirdPersonView();
    // Switched only on a change, so setActive is not called every frame.
    if (body->activeSelf() != show) body->setActive(show);
}

} // namespace gw
