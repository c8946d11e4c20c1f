/*
 * Collects the scene's shots once, then polls them on each update to drive the player's hold and
 * the HUD's visibility.
 */
#include "level/CutSceneHold.h"

#include <algorithm>

#include "level/CutSceneShot.h"
#include "platform/core/Engine.h"
#include "platform/kits/shooter/PlayerInput.h"

void CutSceneHold::start() {
    std::vector<CutSceneShot*> found;
    engine().findObjectsOfType<CutSceneShot>(found, true);
    shots_.assign(found.begin(), found.end());
}

void CutSceneHold::update() {
    const bool onScreen = std::any_of(shots_.begin(), shots_.end(), [](const gw::Handle<CutSceneShot>& s) {
        const CutSceneShot* shot = s.get();
        return shot && shot->object().activeInHierarchy();
    });
    // The hold is rewritten on each update, while the HUD is touched only when the state changes.
    if (gw::PlayerInput* input = player.get()) input->held = onScreen;
    if (onScreen == holding_) return;
    holding_ = onScreen;
    if (gw::Object* hud = playHud.get()) hud->setActive(!onScreen);
}
