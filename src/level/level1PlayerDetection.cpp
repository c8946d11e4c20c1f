/*
 * Moves the player into place and starts the meeting cut scene, either from the trigger or through
 * the exposed cutScenee call.
 */
#include "level/level1PlayerDetection.h"

#include "level/CutSceneTrace.h"
#include "level/GamePlaymanager.h"
#include "level/LevelsManager.h"
#include "platform/kits/minimap/MinimapItem.h"
#include "platform/physics/Collider.h"

level1PlayerDetection::level1PlayerDetection() { exposeCall("cutScenee", &level1PlayerDetection::cutScenee); }

void level1PlayerDetection::onTriggerEnter(gw::Collider& other) {
    if (other.object().compareTag("Player")) cutScenee();
}

void level1PlayerDetection::cutScenee() {
    GamePlaymanager::_instance->character->transform().setPosition(cutScenePos->transform().position());
    cutScene->setActive(true);
    traceShotStarted(*cutScene);
    compCharacter->setActive(false);
    // The marker is hidden separately from the companion's object.
    gw::require(compCharacter->getComponent<gw::MinimapItem>()).hide();
    // Nothing in this class switches the controls back on.
    LevelsManager::_instance->isControlsActive(false);
}
